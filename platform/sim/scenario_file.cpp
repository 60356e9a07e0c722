#include <filesystem>
#include <fstream>

#include "platform/sim/scenario.h"

namespace platform {

std::string LoadScenarioFile(const std::string& path, Scenario* out) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return path + ": is a directory, not a script";
  std::ifstream file(path, std::ios::binary);
  if (!file) return path + ": cannot open the file";
  // One byte past the limit tells a file at the limit from a longer one, /dev/zero included,
  // without reading more of it.
  std::string content(kScenarioMaxBytes + 1, '\0');
  file.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (file.bad()) return path + ": cannot read the file";
  if (static_cast<std::size_t>(file.gcount()) > kScenarioMaxBytes) return path + ": file too large";
  content.resize(static_cast<std::size_t>(file.gcount()));
  std::string error = ParseScenario(content, out);
  return error.empty() ? error : path + ": " + error;
}

}  // namespace platform
