// Each state the service can report, as the status line, the cues and the timers show it.
#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct StateRow {
  std::int32_t state;
  const char* text;     // the status line after the tick
  const char* cue;      // the cue the tick starts, "" for none
  const char* running;  // the timers running after the tick
};
void PrintTo(const StateRow& row, std::ostream* os) {
  *os << "state " << row.state;
}

class StateTable : public MonitorTest, public ::testing::WithParamInterface<StateRow> {};

// The call is tracked in OPEN PORT first, so a value that sets no text shows it kept.
TEST_P(StateTable, OneTickInTheState) {
  const StateRow& row = GetParam();
  const HRASCONN conn = Connect({RASCS_OpenPort});
  rig->Advance(1600);
  ASSERT_EQ(rig->Label3.Caption(), "OPEN PORT");
  rig->cues.Clear();
  rig->ras.SetState(conn, row.state);
  rig->Advance(100);
  EXPECT_EQ(rig->Label3.Caption(), row.text) << "state " << row.state;
  std::vector<std::string> cues;
  for (const auto& s : rig->cues.Starts()) cues.push_back(s.name + (s.wait ? " wait" : ""));
  if (*row.cue)
    EXPECT_THAT(cues, ElementsAre(row.cue)) << "state " << row.state;
  else
    EXPECT_THAT(cues, IsEmpty()) << "state " << row.state;
  EXPECT_EQ(rig->Running(), row.running) << "state " << row.state;
}

INSTANTIATE_TEST_SUITE_P(
    Named, StateTable,
    ::testing::Values(StateRow{0, "OPEN PORT", "", "3"}, StateRow{1, "PORT OPENED", "", "3"},
                      StateRow{2, "CONNECTING", "", "3"}, StateRow{3, "CONNECTING", "", "3"},
                      StateRow{4, "ALL CONNECTED", "", "3 4"},
                      StateRow{5, "AUTHENTICATING", "Auth.wav wait", "3 4"},
                      StateRow{6, "AUTH NOTIFY", "", "3"}, StateRow{7, "AUTH RETRY", "", "3"},
                      StateRow{8, "AUTH CALL BACK", "", "3"}, StateRow{9, "CHANGE PASSWORD", "", "3"},
                      StateRow{10, "AUTH PROJECT", "", "3"}, StateRow{11, "LINK SPEED", "", "3"},
                      StateRow{12, "AUTHA CHECK", "", "3"}, StateRow{13, "REAUTHENTICATE", "", "3"},
                      StateRow{14, "AUTHENTICATED", "AuthOk.wav wait", "3"},
                      StateRow{15, "PREPARE FOR CB", "", "3"}, StateRow{16, "MODEM RESET", "", "3"},
                      StateRow{17, "WAIT FOR CB", "", "3"}, StateRow{4096, "INTERACTIVE", "", "3"},
                      StateRow{4097, "RETRY AUTH", "", "3"}, StateRow{4098, "CBSB CALLER", "", "3"},
                      StateRow{4099, "PASS EXPIRED", "", "3"},
                      StateRow{8192, "ON LINE", "Online.wav wait", "1 3 4"},
                      // The first drop since start sounds the cue (wasOnline starts at 1).
                      StateRow{8193, "DISCONNECTING", "Hangup.wav", "3"}));

// Values the monitor does not know leave the status line, the cues and the timers alone.
INSTANTIATE_TEST_SUITE_P(
    Unknown, StateTable,
    ::testing::Values(StateRow{18, "OPEN PORT", "", "3"}, StateRow{4095, "OPEN PORT", "", "3"},
                      StateRow{4100, "OPEN PORT", "", "3"}, StateRow{8191, "OPEN PORT", "", "3"},
                      StateRow{8194, "OPEN PORT", "", "3"}, StateRow{-1, "OPEN PORT", "", "3"},
                      StateRow{INT32_MIN, "OPEN PORT", "", "3"}, StateRow{INT32_MAX, "OPEN PORT", "", "3"}));

// A waiting cue starts only once its text is on the screen, and the text stays there while
// the sound holds the thread; the disconnected text is drawn at once too.
TEST_F(MonitorTest, StatusLineIsOnScreenWhenEachCueStarts) {
  Connect({RASCS_Authenticate, RASCS_Authenticated, RASCS_Connected, RASCS_Disconnected});
  rig->Advance(1600 + 300 + 100 + 300 + 100 + 300 + 100);
  const auto& starts = rig->cues.Starts();
  ASSERT_EQ(starts.size(), 5u);
  EXPECT_THAT(starts[1].shown, ElementsAre("AUTHENTICATING"));
  EXPECT_THAT(starts[2].shown, ElementsAre("AUTHENTICATED"));
  EXPECT_THAT(starts[3].shown, ElementsAre("ON LINE"));
  EXPECT_THAT(starts[4].shown, ElementsAre("DISCONNECTING"));
  EXPECT_EQ(starts[4].name, "Hangup.wav");
}

}  // namespace
}  // namespace monitor_test
