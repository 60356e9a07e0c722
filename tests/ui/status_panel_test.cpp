// The status panel's raised bevel: the text area it leaves, repaints only on a change, and
// the press that flattens it ahead of the hang-up.
#include <vector>

#include "tests/ui/window_fixture.h"

namespace uitest {
namespace {

using fw::Bevel;

using StatusPanelTest = WindowTest;

// Checks the bevel's effects beyond its value: layout, repainting and the order of flattening and
// hang-up. Raising takes one pixel from each side of the text, so left 50 and width 189 become 51
// and 187, and a point on the freed margin then hits the panel itself.
TEST_F(StatusPanelTest, RaisedBevelShrinksTheStatusTextByOnePixel) {
  EXPECT_EQ(form->Label3.ScreenRect(), (fw::Rect{50, 96, 189, 24}));
  Move(at::kStatusText);
  EXPECT_EQ(form->Label3.ScreenRect(), (fw::Rect{51, 97, 187, 22}));
  EXPECT_EQ(form->ControlAt(at::kPanelMargin.x, at::kPanelMargin.y), &form->Panel1);
  Move(at::kBackground);
  EXPECT_EQ(form->Label3.ScreenRect(), (fw::Rect{50, 96, 189, 24}));
}

TEST_F(StatusPanelTest, RepeatedMovesRepaintNothing) {
  Move(at::kStatusText);
  host.PaintPending();
  // Taken after pending painting is done, so a higher count later can come only from the moves
  // that follow.
  const int afterRaise = host.InvalidateCount();
  Move({100, 100});
  Move({200, 110});
  EXPECT_EQ(host.InvalidateCount(), afterRaise);
  Move(at::kBackground);
  host.PaintPending();
  const int afterFlatten = host.InvalidateCount();
  EXPECT_GT(afterFlatten, afterRaise);
  Move(at::kLowBackground);
  Move(at::kCar);
  EXPECT_EQ(host.InvalidateCount(), afterFlatten);
}

TEST_F(StatusPanelTest, LeftClickOnTheTextFlattensBeforeTheHangUp) {
  const platform::HRASCONN conn = ras.Add(platform::RASCS_Connected);
  Move(at::kStatusText);
  Press(at::kStatusText);
  EXPECT_EQ(form->Panel1.BevelInner(), Bevel::bvNone);
  // The press only flattens; the connection is dropped by the click that the release completes.
  EXPECT_TRUE(ras.HangUps().empty());
  Release(at::kStatusText);
  EXPECT_EQ(ras.HangUps(), std::vector<platform::HRASCONN>{conn});
  Move(at::kStatusText);
  EXPECT_EQ(form->Panel1.BevelInner(), Bevel::bvRaised);
}

}  // namespace
}  // namespace uitest
