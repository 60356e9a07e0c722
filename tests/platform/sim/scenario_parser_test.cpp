/*
 * Pins down the script format that drives the simulated dial-up line: which texts are accepted,
 * which events they become, and the exact wording of a refusal. ParseScenario and LoadScenarioFile
 * return an empty string on success or a message on failure, and fill a Scenario owned by the
 * caller, so tests check the returned text before the events. The file loader puts the path in
 * front of the parser's message. Two further tests check that state names and values agree in both
 * directions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/dialup.h"
#include "platform/sim/scenario.h"
#include "platform/sim/state_names.h"

namespace platform {
namespace {

TEST(ScenarioParser, ReadsEveryCommandWithItsConnectionAndLine) {
  // The text mixes CRLF and LF endings, tabs and runs of blanks. A '#' inside quotes belongs to
  // the name, while one outside them starts a comment.
  const char* script =
      "# two lines of comment\r\n"
      "\n"
      "at 0 connect \"Work # not a comment\"   # trailing comment\r\n"
      "at 0 state PortOpened\n"
      "at 10 connect \"Home\"\n"
      "at 20 state RASCS_AuthNotify \"Work # not a comment\"\n"
      "at 20 state -3\n"
      "at 30 state 0x2000 \"Home\"\n"
      "at 40 rate tx=2000 rx=12000\n"
      "at 40 rate rx=5\n"
      "at 50 burst 300 \"Work # not a comment\"\n"
      "at 50 burst rx=100\n"
      "at 60 inject enum 603\n"
      "at 60 inject hangup refuse\n"
      "at 60 inject hangup 6\n"
      "at 70 drop \"Work # not a comment\"\n"
      "\tat   70\tconnect \"Work # not a comment\"\n"
      "repeat 71   # the end\n";
  Scenario scenario;
  ASSERT_EQ(ParseScenario(script, &scenario), "");
  ASSERT_EQ(scenario.events.size(), 15u);
  // Slots count connects, not names: Work takes 0, Home 1, and the second Work, dialled after its
  // drop, takes 2.
  EXPECT_EQ(scenario.slots, 3u);
  ASSERT_TRUE(scenario.repeatMs.has_value());
  EXPECT_EQ(*scenario.repeatMs, 71u);

  struct Expected {
    std::uint64_t at;
    ScenarioOp op;
    int line;
    std::size_t slot;
  };
  const Expected expected[] = {
      {0, ScenarioOp::kConnect, 3, 0},        {0, ScenarioOp::kState, 4, 0},
      {10, ScenarioOp::kConnect, 5, 1},       {20, ScenarioOp::kState, 6, 0},
      {20, ScenarioOp::kState, 7, 1},         {30, ScenarioOp::kState, 8, 1},
      {40, ScenarioOp::kRate, 9, 1},          {40, ScenarioOp::kRate, 10, 1},
      {50, ScenarioOp::kBurst, 11, 0},        {50, ScenarioOp::kBurst, 12, 1},
      {60, ScenarioOp::kInjectEnum, 13, 0},   {60, ScenarioOp::kInjectHangUp, 14, 0},
      {60, ScenarioOp::kInjectHangUp, 15, 0}, {70, ScenarioOp::kDrop, 16, 0},
      {70, ScenarioOp::kConnect, 17, 2},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(scenario.events[i].atMs, expected[i].at);
    EXPECT_EQ(scenario.events[i].op, expected[i].op);
    EXPECT_EQ(scenario.events[i].line, expected[i].line);
    // The inject commands name no connection, so their slot is left unchecked and the 0 in the
    // table is a filler.
    if (expected[i].op != ScenarioOp::kInjectEnum && expected[i].op != ScenarioOp::kInjectHangUp) {
      EXPECT_EQ(scenario.events[i].slot, expected[i].slot);
    }
  }
  EXPECT_EQ(scenario.events[0].name, "Work # not a comment");
  EXPECT_EQ(scenario.events[1].state, RASCS_PortOpened);
  EXPECT_EQ(scenario.events[3].state, RASCS_AuthNotify);
  EXPECT_EQ(scenario.events[4].state, -3);
  EXPECT_EQ(scenario.events[5].state, RASCS_Connected);
  EXPECT_EQ(scenario.events[6].tx, 2000u);
  EXPECT_EQ(scenario.events[6].rx, 12000u);
  EXPECT_FALSE(scenario.events[7].tx.has_value());  // an absent direction keeps its rate
  EXPECT_EQ(scenario.events[7].rx, 5u);
  // A bare number after burst sets both directions, whereas rx= alone leaves tx empty.
  EXPECT_EQ(scenario.events[8].tx, 300u);
  EXPECT_EQ(scenario.events[8].rx, 300u);
  EXPECT_FALSE(scenario.events[9].tx.has_value());
  EXPECT_EQ(scenario.events[10].code, ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(scenario.events[11].code, kScenarioRefusedHangUp);
  EXPECT_EQ(scenario.events[12].code, 6u);
  EXPECT_EQ(scenario.events[14].name, "Work # not a comment");
}

TEST(ScenarioParser, EmptyScriptIsALineThatNeverConnects) {
  Scenario scenario;
  ASSERT_EQ(ParseScenario("# nothing\n\n", &scenario), "");
  EXPECT_TRUE(scenario.events.empty());
  EXPECT_FALSE(scenario.repeatMs.has_value());
}

struct BadScript {
  const char* script;
  const char* error;  // the whole message, line number included
};

class ScenarioParserErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScenarioParserErrors, NamesTheLineAndTheFault) {
  Scenario scenario;
  scenario.slots = 99;  // a failed parse must leave the output alone
  EXPECT_EQ(ParseScenario(GetParam().script, &scenario), GetParam().error);
  EXPECT_EQ(scenario.slots, 99u);
}

// Several rows sit just past a limit: a rate of 1000000001, a burst of 1001, and 0x1FFFFFFFF,
// which needs 33 bits. Times may repeat but not go back, so 400 after 500 fails. A repeat must be
// strictly later than the last event, so 100 after an event at 100 fails, and with no events the
// last time counts as 0, so repeat 0 fails too.
INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioParserErrors,
    ::testing::Values(
        BadScript{"connect \"A\"",
                  "line 1: expected \"at <ms> <command>\" or \"repeat <ms>\", got \"connect\""},
        BadScript{"# c\nat 0", "line 2: \"at\" needs a time and a command"},
        BadScript{"at soon connect \"A\"",
                  "line 1: bad time \"soon\" (a whole number up to 1000000000000 expected)"},
        BadScript{"at -5 connect \"A\"",
                  "line 1: bad time \"-5\" (a whole number up to 1000000000000 expected)"},
        BadScript{"at 500 connect \"A\"\nat 400 drop",
                  "line 2: time 400 is earlier than the line before (500)"},
        BadScript{"at 0 dial \"A\"", "line 1: unknown command \"dial\""},
        BadScript{"at 0 \"A\" connect", "line 1: expected a command, got the name \"A\""},
        BadScript{"at 0 connect A", "line 1: \"connect\" needs one name in double quotes"},
        BadScript{"at 0 connect \"A", "line 1: missing closing quote"},
        BadScript{"at 0 connect \"A\"x", "line 1: a blank must follow the closing quote"},
        BadScript{"at 0 connect x\"A\"", "line 1: unexpected quote inside \"x\""},
        BadScript{"at 0 connect \"\"", "line 1: the connection name is empty"},
        BadScript{"at 0 state OPEN_PORT", "line 1: \"state\" before any \"connect\""},
        BadScript{"at 0 connect \"A\"\n\nat 1 state OPEN_PROT", "line 3: unknown state \"OPEN_PROT\""},
        BadScript{"at 0 connect \"A\"\nat 1 state 0x1FFFFFFFF",
                  "line 2: state 0x1FFFFFFFF does not fit in 32 bits"},
        BadScript{"at 0 connect \"A\"\nat 1 state", "line 2: \"state\" needs one state name or number"},
        BadScript{"at 0 connect \"A\"\nat 1 state CONNECTED \"B\"",
                  "line 2: no connection named \"B\" above this line"},
        BadScript{"at 0 connect \"A\"\nat 1 state \"A\" CONNECTED",
                  "line 2: the connection name must come last in \"state\""},
        BadScript{"at 0 connect \"A\"\nat 1 drop\nat 2 state CONNECTED",
                  "line 3: connection \"A\" was dropped on line 2"},
        BadScript{"at 0 connect \"A\"\nat 1 drop now", "line 2: \"drop\" takes no arguments besides a name"},
        BadScript{"at 0 connect \"A\"\nat 1 rate", "line 2: \"rate\" needs tx=<n>, rx=<n> or both"},
        BadScript{"at 0 connect \"A\"\nat 1 rate tx=1 up=2",
                  "line 2: expected tx=<n> or rx=<n>, got \"up=2\""},
        BadScript{"at 0 connect \"A\"\nat 1 rate tx=1 tx=2", "line 2: \"tx\" given twice"},
        BadScript{"at 0 connect \"A\"\nat 1 rate tx=fast",
                  "line 2: bad rate \"fast\" (a whole number up to 1000000000 expected)"},
        BadScript{"at 0 connect \"A\"\nat 1 rate rx=1000000001",
                  "line 2: bad rate \"1000000001\" (a whole number up to 1000000000 expected)"},
        BadScript{"at 0 connect \"A\"\nat 1 burst 1001",
                  "line 2: bad burst length \"1001\" (a whole number up to 1000 expected)"},
        BadScript{"at 0 inject enum 0", "line 1: an injected result must not be 0 (0 is success)"},
        BadScript{"at 0 inject enum",
                  "line 1: expected \"inject enum <code>\" or \"inject hangup refuse|<code>\""},
        BadScript{"at 0 inject hangup maybe",
                  "line 1: bad result code \"maybe\" (a whole number up to 4294967295 expected)"},
        BadScript{"at 0 inject status 5", "line 1: cannot inject into \"status\" (enum or hangup)"},
        BadScript{"at 100 connect \"A\"\nrepeat 100",
                  "line 2: repeat 100 must be later than the last event (at 100)"},
        BadScript{"repeat 0", "line 1: repeat 0 must be later than the last event (at 0)"},
        BadScript{"repeat", "line 1: \"repeat\" needs one length in ms"},
        BadScript{"at 0 connect \"A\"\nrepeat 10\n# fine\nat 20 drop",
                  "line 4: nothing may follow \"repeat\" (line 2)"}));

TEST(ScenarioParser, LongNamesAreRefusedBeyondTheEntryField) {
  Scenario scenario;
  // A name of RAS_MaxEntryName characters still fits. The message below spells the limit out as
  // 256, so it has to change together with the constant.
  const std::string fits = "at 0 connect \"" + std::string(RAS_MaxEntryName, 'n') + "\"";
  EXPECT_EQ(ParseScenario(fits, &scenario), "");
  const std::string longer = "at 0 connect \"" + std::string(RAS_MaxEntryName + 1, 'n') + "\"";
  EXPECT_EQ(ParseScenario(longer, &scenario), "line 1: the connection name is longer than 256 characters");
}

TEST(ScenarioParser, FileErrorsNameTheFile) {
  Scenario scenario;
  const std::string missing = ::testing::TempDir() + "no-such-scenario.txt";
  EXPECT_EQ(LoadScenarioFile(missing, &scenario), missing + ": cannot open the file");
  EXPECT_EQ(LoadScenarioFile(::testing::TempDir(), &scenario),
            ::testing::TempDir() + ": is a directory, not a script");

  const std::string path = ::testing::TempDir() + "quorvane-sim-bad.txt";
  // The stream is a temporary destroyed at the end of the statement, so the text is flushed and
  // the file closed before the load reads it.
  std::ofstream(path) << "at 0 connect \"A\"\nat 5 state NOWHERE\n";
  EXPECT_EQ(LoadScenarioFile(path, &scenario), path + ": line 2: unknown state \"NOWHERE\"");
  std::ofstream(path) << "at 0 connect \"A\"\nrepeat 9\n";
  EXPECT_EQ(LoadScenarioFile(path, &scenario), "");
  EXPECT_EQ(scenario.repeatMs, 9u);
  std::remove(path.c_str());
}

TEST(ScenarioParser, FilesOverAMebibyteAreRefusedUnread) {
  Scenario scenario;
  const std::string path = ::testing::TempDir() + "quorvane-sim-size.txt";
  // A valid script padded with comment lines to exactly the limit, and one byte more.
  std::string script = "at 0 connect \"A\"\n";
  while (script.size() + 10 <= kScenarioMaxBytes) script += "# padding\n";
  // The loop stops with 0 to 9 bytes to spare, too few for another 10-byte line. Filling them with
  // '#' makes a last comment without a newline, or nothing, and meets the limit exactly.
  script += std::string(kScenarioMaxBytes - script.size(), '#');
  ASSERT_EQ(script.size(), kScenarioMaxBytes);
  std::ofstream(path, std::ios::binary) << script;
  EXPECT_EQ(LoadScenarioFile(path, &scenario), "");
  EXPECT_EQ(scenario.slots, 1u);
  // The extra newline would mean nothing to the parser, so a refusal here can come from the size
  // alone.
  std::ofstream(path, std::ios::binary) << script << "\n";
  EXPECT_EQ(LoadScenarioFile(path, &scenario), path + ": file too large");
  // This device has no end and reports a size of 0, so the limit has to hold for the bytes read,
  // not just for the reported size.
  EXPECT_EQ(LoadScenarioFile("/dev/zero", &scenario), "/dev/zero: file too large");
  std::remove(path.c_str());
}

// Messages quote script text, which may be huge or hold control bytes. Quoted text is cut to 40
// characters plus an ellipsis, unreadable bytes become hex escapes, and a backslash is doubled so
// that it can't be taken for an escape.
TEST(ScenarioParser, QuotedTextIsShortenedAndEscaped) {
  using namespace std::string_literals;
  const std::string longWord(100000, 'w');
  // Leading zeros don't change a number: 5000 of them and a 1 still mean time 1, which is earlier
  // than 9.
  const std::string zeros(5000, '0');
  // The cut counts characters, not bytes: 39 n's and one two-byte letter make 40 characters in 41
  // bytes, and that letter stays whole. The 0x prefix counts too, leaving room for 38 zeros. The s
  // suffix on the dial row keeps its embedded zero byte, where a plain literal would end.
  const struct {
    std::string script, error;
  } table[] = {
      {"at 0 " + longWord, "line 1: unknown command \"" + std::string(40, 'w') + "...\""},
      {"at 0 dial\0\xff\x1b[2J"s, "line 1: unknown command \"dial\\x00\\xff\\x1b[2J\""},
      {"at 0 di\\al", "line 1: unknown command \"di\\\\al\""},
      // Readable UTF-8 stays as it is; a C1 control, an overlong form and a cut sequence do not.
      {"at 0 connect \"B\xc3\xbcro\"\nat 1 drop \"B\xc3\xbc\xc2\x9b\xc0\xaf\xe2\x82\"",
       "line 2: no connection named \"B\xc3\xbc\\xc2\\x9b\\xc0\\xaf\\xe2\\x82\" above this line"},
      {"at 0 connect \"" + std::string(39, 'n') + "\xc3\xbc\xc3\xbc\"\nat 1 drop\nat 2 drop",
       "line 3: connection \"" + std::string(39, 'n') + "\xc3\xbc...\" was dropped on line 2"},
      {"at 9 connect \"A\"\nat " + zeros + "1 drop",
       "line 2: time " + std::string(40, '0') + "... is earlier than the line before (9)"},
      {"at 0 connect \"A\"\nat 1 state 0x" + zeros + "1FFFFFFFF",
       "line 2: state 0x" + std::string(38, '0') + "... does not fit in 32 bits"},
  };
  for (const auto& c : table) {
    Scenario scenario;
    EXPECT_EQ(ParseScenario(c.script, &scenario), c.error);
  }
}

// Case, underscores and the RASCS_ prefix make no difference to the lookup, so OPEN_PORT, openport
// and RASCS_OpenPort give one value.
TEST(StateNames, EverySpellingOfAStateMeansTheSameValue) {
  const struct {
    const char* name;
    std::int32_t value;
  } table[] = {
      {"OPEN_PORT", RASCS_OpenPort},
      {"openport", RASCS_OpenPort},
      {"RASCS_OpenPort", RASCS_OpenPort},
      {"ALL_DEVICES_CONNECTED", RASCS_AllDevicesConnected},
      {"ReAuthenticate", RASCS_ReAuthenticate},
      {"RE_AUTHENTICATE", RASCS_ReAuthenticate},
      {"WAIT_FOR_MODEM_RESET", RASCS_WaitForModemReset},
      {"PROJECTED", RASCS_Projected},
      {"CallbackSetByCaller", RASCS_CallbackSetByCaller},
      {"PASSWORD_EXPIRED", RASCS_PasswordExpired},
      {"CONNECTED", RASCS_Connected},
      {"DISCONNECTED", RASCS_Disconnected},
  };
  for (const auto& row : table) {
    EXPECT_EQ(RasStateFromName(row.name), row.value) << row.name;
  }
  // The prefix alone and an incomplete name such as CONNECT are refused. So is 8192, though it is
  // the value of RASCS_Connected: the script parser reads numbers, this lookup doesn't.
  for (const char* unknown : {"", "RASCS_", "CONNECT", "ONLINE", "8192"}) {
    EXPECT_FALSE(RasStateFromName(unknown).has_value()) << unknown;
  }
}

TEST(StateNames, EveryKnownStateHasANameThatReadsBack) {
  int named = 0;
  for (std::int32_t value = -1; value <= 0x2002; ++value) {
    std::string_view name = RasStateName(value);
    // Values in the gaps have no name and are skipped, so the loop would also pass if no state had
    // a name. The count after it rules that out.
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(RasStateFromName(name), value) << name;
  }
  EXPECT_EQ(named, 25);  // the 25 values that dialup.h names
  EXPECT_EQ(RasStateName(RASCS_Connected), "CONNECTED");
  EXPECT_EQ(RasStateName(19), "");
}

}  // namespace
}  // namespace platform
