/*
 * Turns the command-line arguments into options or one error message. The arguments are walked
 * once, each split into name and value, and the first error ends the walk. Conflicts between
 * options are checked after the loop, so their order on the command line does not matter.
 */
#include "app/options.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace app {

namespace {

// Splits "--name=value" into its two halves; a plain "--name" has no value.
struct Argument {
  std::string_view name;
  // Absent for "--types" but present and empty for "--types=", which ParseOptions treats
  // differently.
  std::optional<std::string_view> value;
};

// Cuts at the first '=' only, so "--scenario=a=b" has the value "a=b". An argument without the
// double dash stays whole.
Argument Split(std::string_view arg) {
  const auto eq = arg.find('=');
  if (arg.starts_with("--") && eq != std::string_view::npos) return {arg.substr(0, eq), arg.substr(eq + 1)};
  return {arg, std::nullopt};
}

// Connection type names as NetworkManager spells them: "gsm", "802-3-ethernet", "vpn".
bool IsTypeName(std::string_view name) {
  // The empty name needs its own test because all_of is true for an empty range. Capitals are
  // refused, so "GSM" is not a type name.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// Returns an empty string on success, otherwise the message. Types are added as they are read, so
// a list that fails halfway leaves its earlier items in the options.
std::string ParseTypes(std::string_view list, Options& o) {
  if (list == "all") {
    o.allTypes = true;
    return "";
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    // For "gsm,vpn" the first comma is at 3, giving "gsm" and a new start of 4; no comma follows,
    // so the rest, "vpn", is the last item. A trailing comma, as in "gsm,", leaves an empty item
    // there, which is refused.
    const std::string_view item = list.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (item.empty()) return "--types: empty connection type in '" + std::string(list) + "'";
    if (item == "all") return "--types: 'all' cannot be combined with other types";
    if (!IsTypeName(item)) return "--types: '" + std::string(item) + "' is not a connection type name";
    o.types.emplace(item);
    if (comma == std::string_view::npos) return "";
    start = comma + 1;
  }
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions result;
  Options& o = result.options;
  bool demo = false, scenario = false, types = false, notify = false;
  // Returns a copy of the result with the options read so far, so a caller has to look at the
  // error before using them.
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const Argument arg = Split(args[i]);
    // Options with a value take it after '=' or as the next argument.
    auto value = [&]() -> std::optional<std::string> {
      if (arg.value) return std::string(*arg.value);
      // Moves the loop past the argument it takes, so it may be called only once per option. The
      // argument is taken as it stands, even if it begins with a dash: "--scenario --demo" names a
      // file "--demo".
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    const bool valueTaking = arg.name == "--scenario" || arg.name == "--types";
    if (arg.value && !valueTaking) return fail("option '" + std::string(arg.name) + "' takes no value");

    if (arg.name == "--help" || arg.name == "-h") {
      o.help = true;
    } else if (arg.name == "--version") {
      o.version = true;
    } else if (arg.name == "--demo") {
      if (demo) return fail("option '--demo' given twice");
      demo = true;
    } else if (arg.name == "--notify") {
      if (notify) return fail("option '--notify' given twice");
      notify = o.notify = true;
    } else if (arg.name == "--scenario") {
      if (scenario) return fail("option '--scenario' given twice");
      const auto file = value();
      if (!file || file->empty()) return fail("option '--scenario' needs a file name");
      scenario = true;
      o.scenarioFile = *file;
    } else if (arg.name == "--types") {
      if (types) return fail("option '--types' given twice");
      const auto list = value();
      // Only a missing list is caught here; an empty one goes on to ParseTypes, which reports an
      // empty connection type.
      if (!list) return fail("option '--types' needs a comma-separated list of connection types, or 'all'");
      types = true;
      // A lone "-" is not taken for an option and ends as an unexpected argument.
      if (std::string message = ParseTypes(*list, o); !message.empty()) return fail(message);
    } else if (arg.name.starts_with("-") && arg.name != "-") {
      return fail("unknown option '" + std::string(arg.name) + "'");
    } else {
      return fail("unexpected argument '" + args[i] + "'");
    }
  }

  if (demo && scenario) return fail("--demo and --scenario cannot be used together");
  if (types && (demo || scenario)) return fail("--types applies to NetworkManager, not to a simulated line");
  o.source = demo ? LineSource::kDemo : scenario ? LineSource::kScenario : LineSource::kNetworkManager;
  return result;
}

std::string UsageText() {
  return "Usage: quorvane [--demo | --scenario FILE] [--types LIST] [--notify]\n"
         "       quorvane --help | --version\n"
         "\n"
         "An always-on-top monitor for dial-up and other point-to-point connections.\n"
         "\n"
         "  --demo            watch a built-in simulated call instead of NetworkManager\n"
         "  --scenario FILE   watch a simulated line scripted in FILE\n"
         "  --types LIST      watch these comma-separated NetworkManager connection types\n"
         "                    (default gsm,cdma,pppoe,bluetooth,vpn,wireguard); 'all' watches\n"
         "                    every type, and a click on the status line hangs them all up\n"
         "  --notify          show desktop notifications when the line drops and when a\n"
         "                    countdown begins (the shutdown's with Cancel)\n"
         "  --help            print this text and exit\n"
         "  --version         print the version and exit\n";
}

}  // namespace app
