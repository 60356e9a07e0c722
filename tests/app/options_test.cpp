// The command line: what each accepted form means, and the message for each mistake.
#include "app/options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using app::LineSource;
using Args = std::vector<std::string>;

// Feeds argument lists to app::ParseOptions and checks what comes back: the options when the error
// text is empty, or the exact message when it is not. Each list holds only the arguments, without
// a program name. Accepted rows spell out every field they compare, defaults included, so an
// option that disturbs another one's field is noticed. The notify flag has a table of its own, and
// the last test looks at the usage text.
struct Accepted {
  Args args;
  LineSource source;
  std::string scenarioFile;
  std::set<std::string> types;
  bool allTypes, help, version;
};

TEST(OptionsTest, AcceptedCommandLines) {
  // Some rows differ only in small ways: a repeated type collapses to one entry, 'all' sets
  // allTypes and leaves types empty, and the = form keeps everything after the sign, spaces
  // included. Asking for the version does not reset the source, so --demo with --version still
  // gives kDemo.
  const Accepted rows[] = {
      {{}, LineSource::kNetworkManager, "", {}, false, false, false},
      {{"--demo"}, LineSource::kDemo, "", {}, false, false, false},
      {{"--scenario", "call.txt"}, LineSource::kScenario, "call.txt", {}, false, false, false},
      {{"--scenario=dir/call one.txt"}, LineSource::kScenario, "dir/call one.txt", {}, false, false, false},
      {{"--types", "gsm,pppoe"}, LineSource::kNetworkManager, "", {"gsm", "pppoe"}, false, false, false},
      {{"--types=802-3-ethernet"}, LineSource::kNetworkManager, "", {"802-3-ethernet"}, false, false, false},
      {{"--types", "vpn,vpn"}, LineSource::kNetworkManager, "", {"vpn"}, false, false, false},
      {{"--types", "all"}, LineSource::kNetworkManager, "", {}, true, false, false},
      {{"--help"}, LineSource::kNetworkManager, "", {}, false, true, false},
      {{"-h"}, LineSource::kNetworkManager, "", {}, false, true, false},
      {{"--version"}, LineSource::kNetworkManager, "", {}, false, false, true},
      {{"--demo", "--version"}, LineSource::kDemo, "", {}, false, false, true},
      // A file name that looks like an option is still the file, when it follows --scenario.
      {{"--scenario", "--demo"}, LineSource::kScenario, "--demo", {}, false, false, false},
  };
  for (const Accepted& row : rows) {
    std::string shown;
    // The brackets show where each argument begins and ends, so one argument with a space reads [a
    // b] and two read [a][b]; an empty argument appears as [].
    for (const std::string& a : row.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const app::ParsedOptions parsed = app::ParseOptions(row.args);
    // An unexpected error stops the test at this row, before the options that came with it are
    // compared.
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.source, row.source);
    EXPECT_EQ(parsed.options.scenarioFile, row.scenarioFile);
    EXPECT_EQ(parsed.options.types, row.types);
    EXPECT_EQ(parsed.options.allTypes, row.allTypes);
    EXPECT_EQ(parsed.options.help, row.help);
    EXPECT_EQ(parsed.options.version, row.version);
  }
}

TEST(OptionsTest, NotifyIsOffUnlessAskedForAndCombinesWithEverySource) {
  // Rows put --notify alone, before and after other options, so its position must not matter; the
  // first two pin the default to false.
  const struct {
    Args args;
    bool notify;
  } rows[] = {
      {{}, false},
      {{"--demo"}, false},
      {{"--notify"}, true},
      {{"--demo", "--notify"}, true},
      {{"--notify", "--scenario", "call.txt"}, true},
      {{"--types", "gsm", "--notify"}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.args));
    const app::ParsedOptions parsed = app::ParseOptions(row.args);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.notify, row.notify);
  }
}

// A refused command line with its complete message. The error is never empty in the table, because
// ParseOptions returns an empty one for an accepted line.
struct Rejected {
  Args args;
  std::string error;
};

TEST(OptionsTest, RejectedCommandLinesSayWhy) {
  // A missing value and an empty one are not treated alike everywhere: --scenario= gives the same
  // message as --scenario alone, while --types followed by an empty string is read as a list with
  // an empty entry. A trailing comma also makes an empty entry, and type names in capitals are
  // refused. The --types conflict is tried with --types both after and before the simulated
  // source.
  const Rejected rows[] = {
      {{"--dmeo"}, "unknown option '--dmeo'"},
      {{"-x"}, "unknown option '-x'"},
      {{"call.txt"}, "unexpected argument 'call.txt'"},
      {{"--demo", "extra"}, "unexpected argument 'extra'"},
      {{"--scenario"}, "option '--scenario' needs a file name"},
      {{"--scenario="}, "option '--scenario' needs a file name"},
      {{"--types"}, "option '--types' needs a comma-separated list of connection types, or 'all'"},
      {{"--types", ""}, "--types: empty connection type in ''"},
      {{"--types", "gsm,,vpn"}, "--types: empty connection type in 'gsm,,vpn'"},
      {{"--types", "gsm,"}, "--types: empty connection type in 'gsm,'"},
      {{"--types", "gsm,all"}, "--types: 'all' cannot be combined with other types"},
      {{"--types", "GSM"}, "--types: 'GSM' is not a connection type name"},
      {{"--types", "gsm vpn"}, "--types: 'gsm vpn' is not a connection type name"},
      {{"--demo=yes"}, "option '--demo' takes no value"},
      {{"--notify=yes"}, "option '--notify' takes no value"},
      {{"--notify", "--notify"}, "option '--notify' given twice"},
      {{"--demo", "--demo"}, "option '--demo' given twice"},
      {{"--scenario", "a", "--scenario", "b"}, "option '--scenario' given twice"},
      {{"--types", "gsm", "--types", "vpn"}, "option '--types' given twice"},
      {{"--demo", "--scenario", "a"}, "--demo and --scenario cannot be used together"},
      {{"--demo", "--types", "gsm"}, "--types applies to NetworkManager, not to a simulated line"},
      {{"--types", "all", "--scenario", "a"}, "--types applies to NetworkManager, not to a simulated line"},
  };
  for (const Rejected& row : rows) {
    std::string shown;
    for (const std::string& a : row.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    // The whole text is compared, so a change of wording has to be made here too. A line accepted
    // by mistake also fails, since its error is empty, and the loop still goes on to the remaining
    // rows.
    EXPECT_EQ(app::ParseOptions(row.args).error, row.error);
  }
}

TEST(OptionsTest, UsageNamesEveryOption) {
  const std::string usage = app::UsageText();
  // The search is for plain substrings, so the placeholders FILE and LIST must follow their
  // options after exactly one space.
  for (const char* option : {"--demo", "--scenario FILE", "--types LIST", "--help", "--version", "all"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
