// The shutdown countdown after a call has ended, and its Cancel.
#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Follows the shutdown countdown from its two starting points here, a click on the status label
// with no call and the automatic hang-up, to its two ends, the shutdown request and Cancel. Timer5
// carries the countdown: its first tick, a second after the start, puts up the overlay with digit
// 9, and the tenth asks for the shutdown. Both ends stop the timers and request quit. The
// auto-disconnect shares the overlay's labels but has its own Cancel button, BitBtn2, where the
// shutdown uses BitBtn1.
class ShutdownTest : public MonitorTest {
 protected:
  void StartWithAClick() {
    // The option must be on before the click, as the countdown begins with it.
    rig->CheckBox2.SetChecked(true);
    rig->Advance(700);
    rig->Click(rig->Label3);
  }
};

TEST_F(ShutdownTest, ClickWithNothingOnLineCountsDownTenSecondsThenShutsDown) {
  StartWithAClick();
  EXPECT_EQ(rig->Running(), "5");
  // The 295 by 163 window is centred on a 1024 by 768 screen; integer division gives left 364 and
  // top 302.
  EXPECT_EQ(rig->form.Left(), (1024 - 295) / 2);
  EXPECT_EQ(rig->form.Top(), (768 - 163) / 2);
  EXPECT_FALSE(rig->Label6.Visible()) << "the overlay waits for the first tick";
  EXPECT_EQ(rig->Label3.Caption(), "OFF LINE");

  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) {
    rig->Advance(1000);
    lines.push_back(rig->Label6.Caption());
    EXPECT_EQ(rig->Label5.Caption(), "Windows will shutdown");
    EXPECT_TRUE(rig->BitBtn1.Visible());
    EXPECT_FALSE(rig->BitBtn2.Visible());
    // The request comes on the very tick that shows 0, the tenth, and not one tick later.
    EXPECT_EQ(rig->shutdown.Calls(), i == 9 ? 1 : 0) << "tick " << i + 1;
  }
  EXPECT_THAT(lines, ElementsAre("in 9 seconds.", "in 8 seconds.", "in 7 seconds.", "in 6 seconds.",
                                 "in 5 seconds.", "in 4 seconds.", "in 3 seconds.", "in 2 seconds.",
                                 "in 1 seconds.", "in 0 seconds."));
  EXPECT_EQ(rig->Running(), "-");
  EXPECT_TRUE(rig->host.QuitWasRequested());
  // Nothing more is traced once the shutdown has been asked for.
  EXPECT_EQ(rig->trace.Entries().back(), "shutdown");
  EXPECT_EQ(rig->form.GetColor(), fw::clBlack);
}

TEST_F(ShutdownTest, CancelEndsTheProgramWithoutAShutdown) {
  StartWithAClick();
  rig->Advance(4000);
  // Four ticks have run: 9, 8, 7, 6.
  ASSERT_EQ(rig->Label6.Caption(), "in 6 seconds.");
  rig->Click(rig->BitBtn1);
  EXPECT_EQ(rig->shutdown.Calls(), 0);
  EXPECT_EQ(rig->Running(), "-");
  EXPECT_TRUE(rig->host.QuitWasRequested());
  // The digit is back at its starting value, not left at 6.
  EXPECT_EQ(monitor::state.shutdownDigit[0], '9');
}

TEST_F(ShutdownTest, EscapePressesTheShownCancel) {
  StartWithAClick();
  // The first tick must pass before the key, because the overlay and its Cancel button are not
  // shown until then.
  rig->Advance(1000);
  rig->form.KeyDown(fw::Key::Escape);
  EXPECT_TRUE(rig->host.QuitWasRequested());
  EXPECT_EQ(rig->shutdown.Calls(), 0);
}

// After the automatic hang-up the auto-disconnect overlay stays one second, then the first
// countdown tick turns it into the shutdown overlay.
TEST_F(ShutdownTest, AutomaticHangUpLeadsToTheCountdown) {
  rig->CheckBox2.SetChecked(true);
  rig->Edit1.SetText("1");
  rig->CheckBox1.SetChecked(true);
  Connect({RASCS_Connected});
  // 1600 ms bring the call under watch, and sixty one-second ticks then reach the one-minute
  // limit.
  rig->Advance(1600 + 60000);
  ASSERT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::HangUp), 1u);
  // The countdown is already running, although the labels checked below still belong to the
  // auto-disconnect.
  EXPECT_EQ(rig->Running(), "5");
  EXPECT_EQ(rig->Label5.Caption(), "Connection will end");
  EXPECT_EQ(rig->Label6.Caption(), "in 0 seconds.");
  EXPECT_TRUE(rig->BitBtn2.Visible());
  rig->Advance(1000);
  EXPECT_EQ(rig->Label5.Caption(), "Windows will shutdown");
  EXPECT_EQ(rig->Label6.Caption(), "in 9 seconds.");
  // The two Cancel buttons swap on this tick, so from here on Cancel ends the program instead of
  // just switching the auto-disconnect off.
  EXPECT_FALSE(rig->BitBtn2.Visible());
  EXPECT_TRUE(rig->BitBtn1.Visible());
}

// The auto-disconnect's Cancel does not stop the shutdown countdown: its next tick brings
// the shutdown overlay back. Cancel starts the beacon timer, which turns under the overlay.
TEST_F(ShutdownTest, AutoDisconnectCancelInTheSecondBeforeTheShutdownOverlay) {
  rig->CheckBox2.SetChecked(true);
  rig->Edit1.SetText("1");
  rig->CheckBox1.SetChecked(true);
  Connect({RASCS_Connected});
  rig->Advance(1600 + 60000);
  ASSERT_EQ(rig->Running(), "5");
  rig->Click(rig->BitBtn2);
  EXPECT_TRUE(rig->Panel1.Visible());
  // Timer5 survives this Cancel, and Timer1 joins it.
  EXPECT_EQ(rig->Running(), "1 5");
  rig->Advance(1000);
  EXPECT_FALSE(rig->Panel1.Visible());
  EXPECT_EQ(rig->Label5.Caption(), "Windows will shutdown");
  EXPECT_EQ(rig->Label6.Caption(), "in 9 seconds.");
  // One tick has passed since the hang-up, and nine more make ten: the other Cancel neither paused
  // nor restarted the count.
  rig->Advance(9000);
  EXPECT_EQ(rig->shutdown.Calls(), 1);
  EXPECT_TRUE(rig->host.QuitWasRequested());
}

}  // namespace
}  // namespace monitor_test
