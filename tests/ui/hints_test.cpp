// Hints by the hint rule: an element shows its own hint when hints are on for it and it has
// one; anything else shows the window's hint.
#include <string>

#include "tests/ui/window_fixture.h"

namespace uitest {
namespace {

// Compared exactly, including the space at the end.
const std::string kWindow = "Click to hide the main window. ";
const std::string kBeacon = "\"On line\" indication.";
const std::string kCar = "\"On line\" indication";
const std::string kSettings = "Click to set auto disconnection.";

struct HintRow {
  const char* what;
  Point where;
  std::string hint;
};

// Each check leaves the pointer where it moved it, so the rows of a table form one continuous path
// and their order matters: "beacon after the window hint" tests the change back from the window's
// hint.
class HintsTest : public WindowTest {
 protected:
  void Expect(const HintRow& row) {
    SCOPED_TRACE(row.what);
    Move(row.where);
    // Two routes to the same answer: the hint the host holds after the move, and the form's own
    // lookup for the same point.
    EXPECT_EQ(host.CurrentHint(), row.hint);
    EXPECT_EQ(form->HintAt(row.where.x, row.where.y), row.hint);
  }
};

TEST_F(HintsTest, StatusView) {
  // The two texts differ only in the final full stop, 21 characters against 20. These checks keep
  // the constants from being made equal by accident.
  EXPECT_EQ(kBeacon.size(), 21u);
  EXPECT_EQ(kCar.size(), 20u);
  const HintRow rows[] = {
      {"background", at::kBackground, kWindow},
      {"beacon", at::kBeacon, kBeacon},
      {"beacon's transparent corner", at::kBeaconCorner, kBeacon},
      {"car", at::kCar, kCar},
      {"car's transparent corner", at::kCarCorner, kCar},
      {"clock", at::kClock, "Click to reset timer."},
      {"status text", at::kStatusText, "Click to hang up when on line."},
      {"panel border, hints off", at::kPanelBorder, kWindow},
      {"left settings button", at::kLeftButton, kSettings},
      {"background again", at::kLowBackground, kWindow},
      {"right settings button", at::kRightButton, kSettings},
      {"TX", at::kTx, kWindow},
      {"RX", at::kRx, kWindow},
      {"transmit computer", at::kTxComputer, kWindow},
      {"receive computer", at::kRxComputer, kWindow},
      {"beacon after the window hint", at::kBeacon, kBeacon},
  };
  for (const HintRow& row : rows) Expect(row);
}

TEST_F(HintsTest, RaisedPanelMarginShowsTheWindowHint) {
  // The margin exists only while the panel is raised, when the text shrinks by one pixel on each
  // side. This move raises it; moving on to the margin stays on the panel.
  Move(at::kStatusText);
  Expect({"margin of the raised panel", at::kPanelMargin, kWindow});
}

TEST_F(HintsTest, SettingsView) {
  // Calls the click handler directly, so the settings view opens without the pointer having moved.
  form->Image15Click();
  const HintRow rows[] = {
      {"auto disconnect", at::kCheckBox1, kWindow},
      {"clock between", at::kClock, "Click to reset timer."},
      {"auto shutdown", at::kCheckBox2, kWindow},
      {"minutes", at::kEdit1, kWindow},
  };
  for (const HintRow& row : rows) Expect(row);
}

TEST_F(HintsTest, RestoreStrip) {
  form->FormClick();
  Expect({"restore strip", at::kRestoreStrip, kWindow});
}

TEST_F(HintsTest, CountdownOverlay) {
  form->ShowCountdownOverlay("Connection will end", "in 9 seconds.");
  form->BitBtn2.SetVisible(true);
  Move(at::kBeacon);  // the black shape covers the beacon and its hint
  const HintRow rows[] = {
      {"black shape over the beacon", at::kBeacon, kWindow},
      {"overlay title", at::kOverlayTitle, kWindow},
      {"overlay line", {44, 70}, kWindow},
      {"shape over the settings button", at::kLeftButton, kWindow},
      {"stock Cancel, hints off", at::kCancel, kWindow},
      {"last row", at::kLastRow, kWindow},
  };
  for (const HintRow& row : rows) Expect(row);

  // Both Cancel buttons occupy the same rectangle, so one is hidden before the other is tried.
  // They reach the window's hint differently: BitBtn2 has hints off, while BitBtn1 has them on but
  // has no text.
  form->BitBtn2.SetVisible(false);
  form->BitBtn1.SetVisible(true);
  Expect({"shutdown Cancel, no hint of its own", at::kCancel, kWindow});
}

}  // namespace
}  // namespace uitest
