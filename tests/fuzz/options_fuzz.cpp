// Any command line (the input's NUL-separated words): understood into consistent options
// or refused with a message.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string word;
  for (std::size_t i = 0; i < size && args.size() < 32; ++i) {
    if (data[i] == 0) {
      args.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (!word.empty() || size == 0) args.push_back(word);
  const app::ParsedOptions parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) return 0;
  const app::Options& o = parsed.options;
  FUZZ_CHECK((o.source == app::LineSource::kScenario) == !o.scenarioFile.empty());
  FUZZ_CHECK(!(o.allTypes && !o.types.empty()));
  if (o.allTypes || !o.types.empty()) FUZZ_CHECK(o.source == app::LineSource::kNetworkManager);
  // A flag is set by its own word only (the same word as another option's value sets nothing).
  if (o.notify) FUZZ_CHECK(std::find(args.begin(), args.end(), "--notify") != args.end());
  if (o.help)
    FUZZ_CHECK(std::find_if(args.begin(), args.end(),
                            [](const std::string& a) { return a == "--help" || a == "-h"; }) != args.end());
  for (const std::string& type : o.types) {
    FUZZ_CHECK(!type.empty());
    for (char c : type) FUZZ_CHECK((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_');
  }
  return 0;
}
