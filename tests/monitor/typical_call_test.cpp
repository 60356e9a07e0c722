// One call from the first look to seeking again, as the user sees and hears it.
#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;

// No time has passed here: these values come from ResetState in SetUp and the WindowCreated call
// in the rig's constructor.
TEST_F(MonitorTest, WindowCreationCompletesTheState) {
  EXPECT_STREQ(monitor::state.clockText, "00:00:00");
  EXPECT_STREQ(monitor::state.shutdownDigit, "9");
  EXPECT_STREQ(monitor::state.disconnectDigit, "9");
  EXPECT_EQ(monitor::state.fullHeight, 138);
  EXPECT_EQ(monitor::state.perfKey, &rig->stats);
  EXPECT_TRUE(rig->stats.IsOpen());
  EXPECT_EQ(rig->stats.OpenedName(), "PerfStats\\StatData");
  EXPECT_EQ(rig->Running(), "2") << "only Timer2 runs at start";
  EXPECT_EQ(monitor::state.disconnectLimit, 0u) << "until the minutes handler first runs";
}

TEST_F(MonitorTest, TypicalCallEndToEnd) {
  // One state per Timer3 tick; the last one stays.
  Connect({RASCS_OpenPort, RASCS_OpenPort, RASCS_PortOpened, RASCS_ConnectDevice, RASCS_DeviceConnected,
           RASCS_AllDevicesConnected, RASCS_AllDevicesConnected, RASCS_Authenticate, RASCS_Authenticate,
           RASCS_Authenticated, RASCS_Connected});
  rig->stats.SetCounter(kBytesXmit, 0);
  rig->stats.SetCounter(kBytesRecvd, 0);
  // Takes absolute times so the steps below read as a timeline. They must not go backwards,
  // because the difference is unsigned.
  auto at = [&](std::uint64_t t) { rig->Advance(t - rig->host.Now()); };

  // Timer2 first falls due at 1500, so this is the last millisecond before the first look.
  at(1499);
  EXPECT_TRUE(rig->trace.Entries().empty()) << "nothing happens before the first look";
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::Enum), 0u);

  // Waiting cues hold the thread 300 ms each; the ticks that fell due run right after.
  at(3301);
  // The clock started at 2100 and its first tick was due at 3100, but the online cue held the
  // thread from 3000 to 3300. The tick runs late, and once.
  EXPECT_EQ(rig->Label4.Caption(), "00:00:01") << "the clock started at ALL CONNECTED";
  EXPECT_THAT(rig->VisibleFrames(), ElementsAre(1))
      << "the first beacon tick of the program shows the dark lamp";
  EXPECT_THAT(rig->VisibleLights(), ElementsAre(10, 11));
  at(3371);
  // The beacon's delayed first tick ran at 3300, and the next ones follow every 70 ms at 3370,
  // 3440 and 3510. Each stop is one millisecond after a tick.
  EXPECT_THAT(rig->VisibleFrames(), ElementsAre(8));
  rig->stats.SetCounter(kBytesXmit, 100);
  at(3441);
  EXPECT_THAT(rig->VisibleLights(), ElementsAre(10, 13)) << "TX lit for the tick its counter moved";
  at(3511);
  EXPECT_THAT(rig->VisibleLights(), ElementsAre(10, 11));

  at(6500);
  rig->Click(rig->Label3);
  EXPECT_EQ(rig->Label3.Caption(), "OFF LINE");
  EXPECT_THAT(rig->VisibleFrames(), ElementsAre(1));
  EXPECT_THAT(rig->VisibleLights(), ElementsAre(10, 11));
  // The clock ticked at 3300, 4300, 5300 and 6300, which makes four seconds before the click at
  // 6500.
  EXPECT_EQ(rig->Label4.Caption(), "00:00:04");
  EXPECT_EQ(rig->app.Title(), "00:00:04") << "a hang-up by the program leaves the last clock";
  EXPECT_EQ(rig->form.Caption(), "Quorvane v1.0 - 00:00:04");

  // Counted after the click, so the listings made while tracking are left out and one more is
  // expected at 8000.
  const std::size_t looks = rig->ras.CallsOf(FakeDialUp::Kind::Enum);
  at(8000);
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::Enum), looks + 1) << "seeking again 1500 ms after the reset";
  EXPECT_EQ(monitor::state.seeking, 1);

  // The match is exact in content and order, so one additional timer change, cue or pause would
  // fail it.
  EXPECT_THAT(
      rig->trace.Entries(),
      ElementsAre("timers -", "cue Dial.wav", "timers 3",  // found at the first look
                  "status OPEN PORT", "status PORT OPENED", "status CONNECTING", "status ALL CONNECTED",
                  "timers 3 4",  // the clock starts
                  "status AUTHENTICATING", "cue Auth.wav wait", "status AUTHENTICATED", "cue AuthOk.wav wait",
                  "status ON LINE", "timers 1 3 4", "cue Online.wav wait", "cue SndRcv.wav",
                  // The click: tracking stops first, then the hang-up and the resets.
                  "timers 1 4", "hangup 1 -> 0", "status OFF LINE", "timers -", "cue Hangup.wav",
                  "timers 2"));
  std::vector<std::uint64_t> times;
  for (const auto& s : rig->cues.Starts()) times.push_back(s.at);
  // Ticks run every 100 ms from 1600, so the eighth scripted state, the first Authenticate, comes
  // at 2300. Its cue ends at 2600, where the repeated state is read, and Authenticated follows at
  // 2700. 3440 is the beacon tick that saw the counter move.
  EXPECT_THAT(times, ElementsAre(1500, 2300, 2700, 3000, 3440, 6500));
}

}  // namespace
}  // namespace monitor_test
