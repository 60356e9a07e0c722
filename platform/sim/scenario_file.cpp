#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sim/scenario.h"

namespace platform {

std::string LoadScenarioFile(const std::string& path, Scenario* out) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return path + ": is a directory, not a script";
  std::ifstream file(path, std::ios::binary);
  if (!file) return path + ": cannot open the file";
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return path + ": cannot read the file";
  std::string error = ParseScenario(content.str(), out);
  return error.empty() ? error : path + ": " + error;
}

}  // namespace platform
