#pragma once
// The command line: which line to watch, and the informational options.
#include <set>
#include <string>
#include <vector>

namespace app {

enum class LineSource {
  kNetworkManager,  // the connections NetworkManager lists (no option)
  kDemo,            // the built-in simulated call (--demo)
  kScenario,        // a simulated line scripted in a file (--scenario FILE)
};

struct Options {
  LineSource source = LineSource::kNetworkManager;
  std::string scenarioFile;
  // NetworkManager connection types given with --types; empty means the default set.
  std::set<std::string> types;
  bool allTypes = false;  // --types all
  bool notify = false;    // --notify: tell the desktop's notification server of drops and countdowns
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line was understood
};

// Parses the arguments after the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The text --help prints.
std::string UsageText();

}  // namespace app
