// The view modes: the collapsed restore strip, the settings view and the countdown overlay,
// and which clicks collapse the window.
#include <string>
#include <vector>

#include "tests/ui/window_fixture.h"

namespace uitest {
namespace {

using ViewModesTest = WindowTest;

struct ClickRow {
  const char* what;
  Point where;
  bool collapses;
};

// Runs the whole table twice, with the two lit computers hidden and then shown, so that both the
// lower and the upper picture of each pair must turn a click into a collapse.
TEST_F(ViewModesTest, WhichClicksCollapseTheRestoredStatusView) {
  // The lit computers lie over the unlit ones while traffic shows.
  const ClickRow rows[] = {
      {"background", at::kBackground, true},
      {"background below the panel", at::kLowBackground, true},
      {"TX", at::kTx, true},
      {"RX", at::kRx, true},
      {"transmit computer", at::kTxComputer, true},
      {"receive computer", at::kRxComputer, true},
      {"beacon", at::kBeacon, false},
      {"beacon's transparent corner", at::kBeaconCorner, false},
      {"beacon's far corner", at::kBeaconFarCorner, false},
      {"car", at::kCar, false},
      {"car's transparent corner", at::kCarCorner, false},
      {"car's far corner", at::kCarFarCorner, false},
      {"clock", at::kClock, false},
      {"status line", at::kStatusText, false},
      {"left settings button", at::kLeftButton, false},
      {"right settings button", at::kRightButton, false},
  };
  for (bool lit : {false, true}) {
    form->Image12.SetVisible(lit);
    form->Image13.SetVisible(lit);
    // The rows share one window, so their order matters. The left settings button brings up the
    // settings and the right one, next in the table, swaps back; with only one of them the lit
    // pass would start in the settings view.
    for (const ClickRow& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (lit ? ", lit" : ""));
      // Stops the test if the previous row left the window collapsed, since later clicks would
      // then be aimed at a window only 17 high.
      ASSERT_FALSE(Collapsed());
      ClickAt(row.where);
      EXPECT_EQ(Collapsed(), row.collapses);
      EXPECT_EQ(form->Button1.Visible(), row.collapses);
      if (Collapsed()) ClickAt(at::kRestoreStrip);
    }
  }
}

TEST_F(ViewModesTest, CollapseAndRestore) {
  ClickAt(at::kBackground);
  EXPECT_EQ(form->ClientHeight(), 17);
  EXPECT_TRUE(form->Button1.Visible());
  EXPECT_EQ(form->ControlAt(at::kRestoreStrip.x, at::kRestoreStrip.y), &form->Button1);
  // The strip covers the whole remaining client area.
  EXPECT_EQ(form->ControlAt(0, 0), &form->Button1);
  // Button1 is 289 by 17 from the origin, so (288, 16) is its last pixel, the corner opposite (0,
  // 0).
  EXPECT_EQ(form->ControlAt(288, 16), &form->Button1);

  ClickAt(at::kRestoreStrip);
  EXPECT_EQ(form->ClientHeight(), 138);
  EXPECT_FALSE(form->Button1.Visible());
  ClickAt(at::kBackground);
  ClickAt({280, 12});
  EXPECT_EQ(form->ClientHeight(), 138);
}

TEST_F(ViewModesTest, RestoreUsesTheRecordedHeight) {
  // The restore height is the one recorded at construction, not a constant.
  monitor::state.fullHeight = 120;
  // The height is overwritten after the fixture has built the window, because construction records
  // its own. 120 differs from the built 138, so a restore to the design height would fail here.
  ClickAt(at::kBackground);
  ClickAt(at::kRestoreStrip);
  EXPECT_EQ(form->ClientHeight(), 120);
}

TEST_F(ViewModesTest, SettingsSwapKeepsTicksAndMinutes) {
  ClickAt(at::kLeftButton);
  EXPECT_FALSE(form->Panel1.Visible());
  EXPECT_TRUE(form->CheckBox1.Visible());
  EXPECT_TRUE(form->CheckBox2.Visible());
  EXPECT_TRUE(form->Edit1.Visible());
  EXPECT_FALSE(Collapsed());

  ClickAt(at::kCheckBox2);
  form->Edit1.SetText("15");
  ClickAt(at::kCheckBox1);
  ASSERT_TRUE(form->CheckBox1.Checked());
  ASSERT_TRUE(form->CheckBox2.Checked());

  ClickAt(at::kRightButton);
  EXPECT_TRUE(form->Panel1.Visible());
  EXPECT_FALSE(form->CheckBox1.Visible());
  EXPECT_FALSE(form->CheckBox2.Visible());
  EXPECT_FALSE(form->Edit1.Visible());

  // Collapsing keeps the content view, and restoring shows the settings again.
  ClickAt(at::kLeftButton);
  ClickAt(at::kBackground);
  ASSERT_TRUE(Collapsed());
  ClickAt(at::kRestoreStrip);
  EXPECT_TRUE(form->CheckBox1.Visible());
  EXPECT_TRUE(form->CheckBox1.Checked());
  EXPECT_TRUE(form->CheckBox2.Checked());
  // Edit1 is built with "60", so "15" shows that the text set above survived both swaps and the
  // collapse.
  EXPECT_EQ(form->Edit1.Text(), "15");
  EXPECT_FALSE(form->Panel1.Visible());
}

TEST_F(ViewModesTest, CountdownOverlayCoversTheWindow) {
  form->ShowCountdownOverlay("Connection will end", "in 9 seconds.");
  // The overlay was raised by a direct call, without the repaint that ClickAt includes, so the
  // screen checks below need this one.
  host.PaintPending();
  EXPECT_EQ(form->GetColor(), fw::clBlack);
  for (const fw::Control* c :
       {static_cast<const fw::Control*>(&form->Panel1), static_cast<const fw::Control*>(&form->CheckBox1),
        static_cast<const fw::Control*>(&form->CheckBox2), static_cast<const fw::Control*>(&form->Edit1)})
    EXPECT_FALSE(c->Visible()) << c->Name();
  EXPECT_TRUE(form->Shape1.Visible());
  EXPECT_TRUE(form->Label5.Visible());
  EXPECT_TRUE(form->Label6.Visible());
  EXPECT_EQ(form->Label5.Caption(), "Connection will end");
  EXPECT_EQ(form->Label6.Caption(), "in 9 seconds.");
  // The callers decide about the Cancel buttons, the height and the title.
  EXPECT_FALSE(form->BitBtn1.Visible());
  EXPECT_FALSE(form->BitBtn2.Visible());
  EXPECT_EQ(form->Caption(), "Quorvane v1.0");
  // Label5 covers rows 32 to 55 and Label6 starts at row 64, so this area picks out the line
  // without the title.
  EXPECT_EQ(host.Screen().TextsIn({40, 64, 200, 24}), std::vector<std::string>{"in 9 seconds."});

  // The black shape leaves the last row showing the window's own colour, black now.
  EXPECT_EQ(host.Screen().FillAt(150, 136), fw::clBlack);
  EXPECT_EQ(host.Screen().FillAt(150, 137), fw::clBlack);
  EXPECT_EQ(form->ControlAt(at::kLastRow.x, at::kLastRow.y), nullptr);

  // Only the texts change on a repeat.
  form->ShowCountdownOverlay("Connection will end", "in 8 seconds.");
  EXPECT_EQ(form->Label6.Caption(), "in 8 seconds.");
  EXPECT_TRUE(form->Shape1.Visible());
}

TEST_F(ViewModesTest, OverlayIgnoresClicksExceptOnItsLastRow) {
  form->ShowCountdownOverlay("Windows will shutdown", "in 9 seconds.");
  // The settings buttons and "TX" are still visible behind the shape, so these points check that
  // the shape takes the clicks before them. (150, 136) is on the last row it covers: it starts at
  // 0 and is 137 high.
  for (Point p : {at::kOverlayBlack, at::kOverlayTitle, Point{44, 70}, at::kLeftButton, at::kRightButton,
                  at::kBackground, at::kTx, at::kStatusText, Point{150, 136}}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    ClickAt(p);
    EXPECT_FALSE(Collapsed());
    // ClickAt moves the pointer first, and a move that reached Image15 or Image16 would hide it in
    // favour of its hover look. Both still visible means that not even the move got through.
    EXPECT_TRUE(form->Image15.Visible());
    EXPECT_TRUE(form->Image16.Visible());
    EXPECT_FALSE(form->CheckBox1.Visible());
    EXPECT_FALSE(form->Panel1.Visible());
  }
  ClickAt(at::kLastRow);
  EXPECT_TRUE(Collapsed());
}

TEST_F(ViewModesTest, OverlayOverCollapsedWindowStaysCollapsed) {
  ClickAt(at::kBackground);
  form->ShowCountdownOverlay("Connection will end", "in 9 seconds.");
  EXPECT_TRUE(Collapsed());
  // Button1 is a windowed control and lies over the shape, so the strip stays within reach while
  // the overlay is up.
  EXPECT_TRUE(form->Button1.Visible());
  ClickAt(at::kRestoreStrip);
  EXPECT_EQ(form->ClientHeight(), 138);
  EXPECT_TRUE(form->Shape1.Visible());
  EXPECT_EQ(form->Label5.Caption(), "Connection will end");
}

TEST_F(ViewModesTest, OverlayFromSettingsReturnsToStatusViewOnCancel) {
  ClickAt(at::kLeftButton);
  ASSERT_TRUE(form->CheckBox1.Visible());
  // As the auto-disconnect countdown shows it: the overlay and its Cancel button.
  form->ShowCountdownOverlay("Connection will end", "in 9 seconds.");
  form->BitBtn2.SetVisible(true);
  EXPECT_FALSE(form->CheckBox1.Visible());
  EXPECT_FALSE(form->Edit1.Visible());

  ClickAt(at::kCancel);
  // The settings were open before the countdown, yet cancelling leads to the status view: the
  // overlay hides both views and does not record which one was showing.
  EXPECT_TRUE(form->Panel1.Visible());
  EXPECT_FALSE(form->CheckBox1.Visible());
  EXPECT_FALSE(form->CheckBox2.Visible());
  EXPECT_FALSE(form->Edit1.Visible());
  EXPECT_FALSE(form->Shape1.Visible());
  EXPECT_FALSE(form->Label5.Visible());
  EXPECT_FALSE(form->BitBtn2.Visible());
  EXPECT_EQ(form->GetColor(), fw::clGray);
}

TEST_F(ViewModesTest, EscPressesTheShownCancelButton) {
  form->ShowCountdownOverlay("Connection will end", "in 9 seconds.");
  // The overlay leaves both Cancel buttons hidden, so the one that Esc is to press has to be shown
  // before the key arrives.
  form->BitBtn2.SetVisible(true);
  form->KeyDown(fw::Key::Escape);
  EXPECT_TRUE(form->Panel1.Visible());
  EXPECT_FALSE(form->Shape1.Visible());
}

}  // namespace
}  // namespace uitest
