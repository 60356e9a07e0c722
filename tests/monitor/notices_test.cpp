// What the desktop is told when notifications are on: a drop by itself (never a hang-up from
// the window or by the limit), the start of each countdown once, and the shutdown countdown's
// Cancel, which is the window's.
#include <cstring>

#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform;

std::vector<std::string> Summaries(const platform::RecordingNotifier& notes) {
  std::vector<std::string> out;
  for (const platform::Notification& n : notes.posted()) out.push_back(n.summary);
  return out;
}

TEST_F(MonitorTest, EachDropByItselfIsToldOnceAndAHangUpFromTheWindowNever) {
  auto at = [&](std::uint64_t t) { rig->Advance(t - rig->host.Now()); };
  // A call that drops: three DISCONNECTED ticks, then the line is gone.
  Connect({RASCS_Connected, RASCS_Disconnected, RASCS_Disconnected, RASCS_Disconnected, std::nullopt});
  at(1501 + 100);
  EXPECT_TRUE(rig->notes.posted().empty()) << "on line, nothing to tell";
  at(1501 + 200);
  ASSERT_EQ(rig->notes.posted().size(), 1u) << "told at the first DISCONNECTED tick";
  EXPECT_EQ(rig->notes.posted()[0].summary, "Connection lost");
  EXPECT_FALSE(rig->notes.posted()[0].urgent);
  EXPECT_TRUE(rig->notes.posted()[0].actionLabel.empty());
  at(1501 + 600 + 1000);
  ASSERT_EQ(rig->Label3.Caption(), "OFF LINE");
  EXPECT_EQ(rig->notes.posted().size(), 1u) << "the loss after it is the same drop";

  // A call hung up with a click on the status line.
  Connect({RASCS_Connected});
  at(rig->host.Now() + 1500 + 200);
  ASSERT_EQ(rig->Label3.Caption(), "ON LINE");
  rig->Click(rig->Label3);
  rig->Advance(3000);
  EXPECT_EQ(rig->notes.posted().size(), 1u);

  // A call lost without a DISCONNECTED report is told as well.
  Connect({RASCS_OpenPort, std::nullopt});
  rig->Advance(1500 + 300 + 1000);
  EXPECT_EQ(Summaries(rig->notes), (std::vector<std::string>{"Connection lost", "Connection lost"}));
}

TEST_F(MonitorTest, EveryAutoDisconnectCountdownIsToldAtItsFirstTickAndItsHangUpIsNoDrop) {
  rig->Edit1.SetText("1");
  rig->CheckBox1.SetChecked(true);
  Connect({RASCS_Connected});
  rig->Advance(1500 + 100 + 50 * 1000 + 500);
  EXPECT_TRUE(rig->notes.posted().empty()) << "50 counted seconds: not yet";
  rig->Advance(1000);
  ASSERT_EQ(rig->notes.posted().size(), 1u) << "the tick that shows digit 9";
  EXPECT_EQ(rig->notes.posted()[0].summary, "Connection will end");
  EXPECT_EQ(rig->notes.posted()[0].body, "in 9 seconds.");
  EXPECT_EQ(rig->notes.posted()[0].expireMs, 10'000);
  rig->Advance(12'000);
  ASSERT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::HangUp), 1u);
  EXPECT_EQ(rig->notes.posted().size(), 1u) << "neither the other digits nor the hang-up are told";

  // Cancel, a reset clock and a new limit: a second countdown, told again, here entered with
  // five seconds to go (the line then shows the digit where it stands, 9 after Cancel).
  rig->Click(rig->BitBtn2);
  std::memcpy(monitor::state.clockText, "00:00:55", 8);
  monitor::state.onlineSeconds = 55;
  Connect({RASCS_Connected});
  rig->Edit1.SetText("1");
  rig->CheckBox1.SetChecked(true);
  rig->Advance(1500 + 100 + 1000);
  ASSERT_EQ(rig->notes.posted().size(), 2u);
  EXPECT_EQ(rig->notes.posted()[1].summary, "Connection will end");
  EXPECT_EQ(rig->notes.posted()[1].body, "in 9 seconds.");
}

TEST_F(MonitorTest, ShutdownCountdownIsToldOnceAndItsCancelIsTheWindowsCancel) {
  rig->CheckBox2.SetChecked(true);
  Connect({RASCS_Connected, RASCS_Disconnected});
  rig->Advance(1500 + 200);
  ASSERT_EQ(rig->Running(), "5");
  EXPECT_EQ(Summaries(rig->notes),
            (std::vector<std::string>{"Connection lost", "The computer will power off"}));
  const platform::Notification& shutdown = rig->notes.posted()[1];
  EXPECT_EQ(shutdown.actionLabel, "Cancel");
  EXPECT_TRUE(shutdown.urgent);
  EXPECT_GT(shutdown.expireMs, 10'000) << "it stays up for the whole countdown";

  // The status line is still there until the first countdown tick; a click on it starts
  // nothing new, and nothing new is told.
  rig->Click(rig->Label3);
  EXPECT_EQ(rig->notes.posted().size(), 2u);

  rig->Advance(3000);
  ASSERT_EQ(rig->Label6.Caption(), "in 7 seconds.");
  ASSERT_TRUE(rig->notes.Press(1));
  EXPECT_EQ(rig->Running(), "-");
  EXPECT_TRUE(rig->host.QuitWasRequested());
  EXPECT_EQ(monitor::state.shutdownDigit[0], '9');
  rig->Advance(10'000);
  EXPECT_EQ(rig->shutdown.Calls(), 0) << "cancelled: no power-off";
}

}  // namespace
}  // namespace monitor_test
