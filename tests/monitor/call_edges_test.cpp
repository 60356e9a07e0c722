// The once-per-call announcements, the drop cue rule, several connections at one look,
// the lost line and tick merging while the thread is held.
#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;

std::vector<std::string> CueNames(const platform::fake::RecordingCuePlayer& cues) {
  return cues.Names();
}

TEST_F(MonitorTest, AuthenticateIsAnnouncedOncePerCall) {
  Connect({RASCS_Authenticate, RASCS_AuthNotify, RASCS_Authenticate, RASCS_Authenticate});
  rig->Advance(1600 + 300 + 100 + 100 + 100);
  EXPECT_EQ(rig->Label3.Caption(), "AUTH NOTIFY") << "the second AUTHENTICATE changes nothing";
  EXPECT_EQ(rig->cues.Count("Auth.wav"), 1);
  EXPECT_EQ(monitor::state.authPending, 0);
}

TEST_F(MonitorTest, OnLineIsAnnouncedOncePerCallAndAgainAfterADrop) {
  Connect({RASCS_Connected, RASCS_Connected, RASCS_Disconnected, RASCS_Connected, RASCS_Connected});
  rig->Advance(1600 + 300 + 100 + 100 + 100 + 300 + 100);
  EXPECT_THAT(CueNames(rig->cues), ElementsAre("Dial.wav", "Online.wav", "Hangup.wav", "Online.wav"));
  EXPECT_EQ(monitor::state.onlinePending, 0);
  EXPECT_EQ(monitor::state.wasOnline, 1);
}

TEST_F(MonitorTest, AuthenticatedPlaysOnEveryTickBackToBack) {
  Connect({RASCS_Authenticated, RASCS_Authenticated, RASCS_Authenticated, RASCS_Projected});
  rig->Advance(1600 + 900 + 100);
  std::vector<std::uint64_t> at;
  for (const auto& s : rig->cues.Starts()) {
    if (s.name != "AuthOk.wav") continue;
    at.push_back(s.at);
    EXPECT_TRUE(s.wait);
  }
  // Each waits 300 ms, and the tick that fell due meanwhile follows at once.
  EXPECT_THAT(at, ElementsAre(1600, 1900, 2200));
  EXPECT_EQ(rig->Label3.Caption(), "AUTHENTICATED") << "PROJECTED keeps the text";
}

TEST_F(MonitorTest, FirstDropSoundsTheCueAndTheNextUnannouncedOneIsSilent) {
  // A call that never reached ON LINE: the first drop since start still sounds.
  const HRASCONN first = Connect({RASCS_OpenPort, RASCS_Disconnected, RASCS_Disconnected, std::nullopt});
  rig->Advance(1600 + 300);
  EXPECT_EQ(rig->cues.Count("Hangup.wav"), 1) << "once, not at every DISCONNECTED tick";
  rig->Advance(100);  // the loss: after-loss reset, seeking again
  ASSERT_FALSE(rig->ras.Known(first));
  rig->Advance(1000 + 1500);
  const HRASCONN second = Connect({RASCS_OpenPort, RASCS_Disconnected, std::nullopt});
  rig->Advance(1500 + 300 + 1000);
  EXPECT_EQ(rig->cues.Count("Hangup.wav"), 1) << "the second unannounced drop is silent";
  EXPECT_FALSE(rig->ras.Known(second));

  // A call hung up by the program after ON LINE leaves wasOnline at 1: the next drop sounds.
  Connect({RASCS_Connected});
  rig->Advance(1500 + 100 + 300);
  ASSERT_EQ(rig->Label3.Caption(), "ON LINE");
  rig->Click(rig->Label3);
  EXPECT_EQ(rig->cues.Count("Hangup.wav"), 2) << "the hang-up cue of the click";
  Connect({RASCS_OpenPort, RASCS_Disconnected});
  rig->Advance(1500 + 200);
  EXPECT_EQ(rig->cues.Count("Hangup.wav"), 3);
}

TEST_F(MonitorTest, DroppedCallKeepsCountingThenTheLossResetsWithAPause) {
  std::vector<Step> steps{RASCS_AllDevicesConnected, RASCS_Connected};
  steps.insert(steps.end(), 15, RASCS_Disconnected);  // 2000 to 3400
  steps.push_back(std::nullopt);                      // lost at 3500
  Connect(steps);
  auto at = [&](std::uint64_t t) { rig->Advance(t - rig->host.Now()); };
  at(2001);
  EXPECT_EQ(rig->Label3.Caption(), "DISCONNECTING");
  EXPECT_EQ(rig->Running(), "3 4") << "the beacon stops, the clock goes on";
  at(2601);
  EXPECT_EQ(rig->Label4.Caption(), "00:00:01") << "still counting while disconnecting";
  EXPECT_EQ(rig->cues.Count("Hangup.wav"), 1) << "once, not at every DISCONNECTED tick";
  rig->trace.Clear();
  at(3500);
  // The status line says OFF LINE only after the pause; the timers were reset before it.
  EXPECT_THAT(rig->trace.Entries(), ElementsAre("timers 2", "sleep 1000", "status OFF LINE"));
  EXPECT_EQ(rig->host.Now(), 4500u);
  EXPECT_EQ(rig->app.Title(), "Quorvane v1.0");
  EXPECT_EQ(rig->form.Caption(), "Quorvane v1.0");
  EXPECT_EQ(rig->Label4.Caption(), "00:00:01") << "the clock label keeps the time";
  EXPECT_EQ(rig->cues.Count("Hangup.wav"), 1) << "the loss itself is silent";
  // Timer2 was started before the pause, so its first look comes 500 ms after it.
  const std::size_t looks = rig->ras.CallsOf(FakeDialUp::Kind::Enum);
  at(4999);
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::Enum), looks);
  at(5000);
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::Enum), looks + 1);
}

TEST_F(MonitorTest, DropWithAutoShutdownStartsTheCountdownOnThatTick) {
  rig->CheckBox2.SetChecked(true);
  Connect({RASCS_Connected, RASCS_Disconnected});
  rig->Advance(1600 + 300 + 100);
  EXPECT_EQ(rig->Running(), "5");
  EXPECT_EQ(rig->Label3.Caption(), "DISCONNECTING");
  EXPECT_EQ(rig->cues.Names().back(), "Hangup.wav") << "the drop cue still plays";
  EXPECT_EQ(rig->form.Left(), (1024 - 295) / 2);
  EXPECT_EQ(rig->form.Top(), (768 - 163) / 2);
  const std::size_t queries = rig->ras.CallsOf(FakeDialUp::Kind::Status);
  rig->Advance(900);
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::Status), queries) << "no further status query";
  EXPECT_EQ(rig->Label3.Caption(), "DISCONNECTING") << "kept under the countdown";
}

TEST_F(MonitorTest, TwoConnectionsAtOneLookWatchTheSecond) {
  const HRASCONN a = Connect({RASCS_OpenPort});
  const HRASCONN b = Connect({RASCS_PortOpened});
  rig->Advance(1500);
  EXPECT_THAT(CueNames(rig->cues), ElementsAre("Dial.wav", "Dial.wav"));
  EXPECT_TRUE(rig->cues.CutShort(0)) << "the second start cuts the first short";
  EXPECT_EQ(monitor::state.watchedConn, b);
  rig->Advance(100);
  EXPECT_EQ(rig->Label3.Caption(), "PORT OPENED");
  EXPECT_EQ(rig->ras.Calls().back().conn, b);
  (void)a;
}

// Ticks that fall due while a waiting cue plays are merged: the clock counts ticks, not time.
TEST_F(MonitorTest, ClockFallsBehindWhileWaitingCuesHoldTheThread) {
  rig->cues.SetLength("AuthOk.wav", 2500);
  const HRASCONN conn = Connect({RASCS_AllDevicesConnected});
  rig->Advance(1600);  // Timer4 starts; its first tick is due at 2600
  rig->ras.SetState(conn, RASCS_Authenticated);
  rig->Advance(7000);
  // AuthOk starts at 1700, 4200, 6700 and 9200, each holding the thread 2.5 s. Timer4,
  // due at 2600, runs once after a wait whenever it fell due during one, and never makes
  // up the seconds it missed: 10 s of wall time count as 2 seconds.
  EXPECT_EQ(rig->host.Now(), 11700u);
  EXPECT_EQ(rig->cues.Count("AuthOk.wav"), 4);
  EXPECT_EQ(monitor::state.onlineSeconds, 2u);
  EXPECT_EQ(rig->Label4.Caption(), "00:00:02");
}

}  // namespace
}  // namespace monitor_test
