// The click on the status line: every connection hung up, the resets, and what a failed
// listing leaves behind.
#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A click on the status line lists the connections, hangs each one up and resets the monitor, and
// these tests read the outcome from the rig's trace of timers, hang-ups, status texts, cues and
// boxes. The table test varies what each hang-up answers. The tests after it cover a click before
// anything is found, a refused connection that is picked up again, and listings that fail. A test
// brings its call on line first, clears the trace and then clicks, so that the entries belong to
// the click.
struct HangUpRow {
  const char* name;
  int connections;
  std::vector<std::uint32_t> results;  // per connection, in list order
  std::vector<std::string> trace;      // from the click on
};
void PrintTo(const HangUpRow& row, std::ostream* os) {
  *os << row.name;
}

class HangUpResults : public MonitorTest, public ::testing::WithParamInterface<HangUpRow> {};

TEST_P(HangUpResults, ClickOnTheStatusLine) {
  const HangUpRow& row = GetParam();
  for (int i = 0; i < row.connections; ++i) {
    const HRASCONN conn = Connect({RASCS_Connected});
    // The answer for each connection has to be in place before the click. In the table 0 stands
    // for an accepted hang-up, which resets the monitor and plays the cue at once, and 5 for a
    // refused one, which does neither.
    rig->ras.SetHangUpResult(conn, row.results[i]);
  }
  rig->Advance(2000);
  // Without a connection Timer2 is still seeking, so the on-line timers are expected only when the
  // row has a call.
  if (row.connections) {
    ASSERT_EQ(rig->Running(), "1 3 4");
  }
  rig->trace.Clear();
  rig->Click(rig->Label3);
  EXPECT_THAT(rig->trace.Entries(), ElementsAreArray(row.trace));
  // Whatever the answers, the plain reset after the list leaves the monitor seeking.
  EXPECT_EQ(rig->Label3.Caption(), "OFF LINE");
  EXPECT_EQ(rig->Running(), "2");
  EXPECT_THAT(rig->VisibleFrames(), ElementsAre(1));
  EXPECT_THAT(rig->VisibleLights(), ElementsAre(10, 11));
  EXPECT_EQ(monitor::state.seeking, 1);
  EXPECT_EQ(monitor::state.authPending, 1);
  EXPECT_EQ(monitor::state.onlinePending, 1);
  // Two accepted hang-ups make the last two cues both Hangup.wav, so size() - 2 is the first of
  // them. The count check also keeps that subtraction from going below zero.
  if (rig->cues.Count("Hangup.wav") == 2) {
    EXPECT_TRUE(rig->cues.CutShort(rig->cues.Starts().size() - 2)) << "the second start cuts the first";
  }
}

// Repeated resets leave no new status or timer entries, because the trace shows only changes: the
// second accepted hang-up adds just its own line and the cue. A refusal on its own still ends in
// OFF LINE and Timer2, but without the cue.
INSTANTIATE_TEST_SUITE_P(
    Results, HangUpResults,
    ::testing::Values(
        HangUpRow{"NoConnection", 0, {}, {}},
        HangUpRow{
            "OneAccepted",
            1,
            {0},
            {"timers 1 4", "hangup 1 -> 0", "status OFF LINE", "timers -", "cue Hangup.wav", "timers 2"}},
        HangUpRow{"TwoAccepted",
                  2,
                  {0, 0},
                  {"timers 1 4", "hangup 1 -> 0", "status OFF LINE", "timers -", "cue Hangup.wav", "timers 2",
                   "hangup 2 -> 0", "cue Hangup.wav"}},
        HangUpRow{"FirstRefused",
                  2,
                  {5, 0},
                  {"timers 1 4", "hangup 1 -> 5", "hangup 2 -> 0", "status OFF LINE", "timers -",
                   "cue Hangup.wav", "timers 2"}},
        HangUpRow{"OnlyOneRefused", 1, {5}, {"timers 1 4", "hangup 1 -> 5", "status OFF LINE", "timers 2"}},
        HangUpRow{"ThreeAfterGrowth",
                  3,
                  {0, 5, 0},
                  {"timers 1 4", "hangup 1 -> 0", "status OFF LINE", "timers -", "cue Hangup.wav", "timers 2",
                   "hangup 2 -> 5", "hangup 3 -> 0", "cue Hangup.wav"}}),
    [](const ::testing::TestParamInfo<HangUpRow>& row) { return std::string(row.param.name); });

// The click comes at 1000, before Timer2's first look at 1500. Had the reset restarted the timer,
// the next look would come at 2500 and the count would still be 1 here.
TEST_F(MonitorTest, ClickWhileSeekingKeepsTimer2sPeriod) {
  rig->Advance(1000);
  rig->Click(rig->Label3);
  EXPECT_EQ(rig->cues.Starts().size(), 0u);
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::Enum), 1u) << "the click's own listing";
  rig->Advance(500);
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::Enum), 2u) << "Timer2's look still comes at 1500";
}

TEST_F(MonitorTest, RefusedConnectionIsFoundAgain) {
  const HRASCONN conn = Connect({RASCS_Connected});
  rig->ras.SetHangUpResult(conn, 5);
  rig->Advance(2000);
  rig->Click(rig->Label3);
  // Timer2 was stopped during the call, so the reset at 2000 gives it a full new period: the look
  // comes at 3500 and the first status tick at 3600.
  rig->Advance(1500 + 100 + 300);
  EXPECT_EQ(monitor::state.watchedConn, conn);
  EXPECT_EQ(rig->cues.Count("Dial.wav"), 2);
  EXPECT_EQ(rig->cues.Count("Online.wav"), 2) << "a new ON LINE announcement";
}

// A listing that fails inside the click ends tracking there: no hang-up and no reset, the
// beacon and the clock go on, and nothing looks at the service again.
TEST_F(MonitorTest, FailedListingInsideTheClick) {
  Connect({RASCS_Connected});
  rig->Advance(2000);
  // Forced only once the call is on line, so that the failure meets the click's listing and not
  // Timer2's look at 1500.
  rig->ras.ForceEnum(711);
  rig->trace.Clear();
  rig->Click(rig->Label3);
  EXPECT_THAT(rig->trace.Entries(), ElementsAre("timers 1 4", "box Error alocating memory"));
  EXPECT_EQ(rig->Label3.Caption(), "ON LINE");
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::HangUp), 0u);
  const std::size_t calls = rig->ras.Calls().size();
  // The call came on line at 1600, so by 7000 the clock has ticked at 2600, 3600, 4600, 5600 and
  // 6600, which gives the five seconds expected below.
  rig->Advance(5000);
  EXPECT_EQ(rig->Running(), "1 4");
  EXPECT_EQ(rig->Label4.Caption(), "00:00:05") << "the clock goes on";
  EXPECT_EQ(rig->ras.Calls().size(), calls) << "no look, no status query";
}

TEST_F(MonitorTest, FailedListingInsideTheClickStillStartsTheShutdown) {
  rig->CheckBox2.SetChecked(true);
  Connect({RASCS_Connected});
  rig->Advance(2000);
  rig->ras.ForceEnum(711);
  // Runs while the message box is open. Timer5 must not be among the running timers yet, and the
  // box entry in the trace below shows that the box did open.
  rig->whileBoxOpen = [&] { EXPECT_EQ(rig->Running(), "1 4") << "the countdown waits for the box"; };
  rig->trace.Clear();
  rig->Click(rig->Label3);
  EXPECT_THAT(rig->trace.Entries(), ElementsAre("timers 1 4", "box Error alocating memory", "timers 5"));
}

// A second answer of 603 fails without a box: no hang-up, no reset, and the countdown follows.
TEST_F(MonitorTest, TooSmallTwiceInsideTheClickStillStartsTheShutdown) {
  rig->CheckBox2.SetChecked(true);
  Connect({RASCS_Connected});
  rig->Advance(2000);
  // Two answers are needed, since a first 603 only leads to another try.
  rig->ras.ForceEnum(603);
  rig->ras.ForceEnum(603);
  rig->trace.Clear();
  rig->Click(rig->Label3);
  // With no box in between, stopping the on-line timers and starting Timer5 show up as a single
  // change.
  EXPECT_THAT(rig->trace.Entries(), ElementsAre("timers 5"));
  EXPECT_EQ(rig->Label3.Caption(), "ON LINE");
  EXPECT_TRUE(rig->host.ShownBoxes().empty());
}

}  // namespace
}  // namespace monitor_test
