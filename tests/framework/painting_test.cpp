// What the screen shows: graphic elements stacked in creation order, windowed ones above
// them all (and among themselves in creation order), opaque labels, auto-size labels,
// and the panel's inner bevel.
#include "framework/graphic_controls.h"
#include "framework/panel.h"
#include "framework/windowed_controls.h"
#include "tests/framework/test_support.h"

namespace fwtest {
namespace {

using fw::Rect;

// Overlapping elements. The panel is created first and still lies above the label made
// after it; the last label lies under the check box and the edit box.
class Stacking : public HeadlessTest {
 protected:
  Stacking() {
    Label1.SetColor(fw::clTeal);
    Label3.SetColor(fw::clLime);
    Show(form);
  }

  TestPicture red{32, 32, "#FF0000"}, blue{32, 32, "#0000FF"};
  fw::Font font;
  fw::Form form{app, "Form1", "Stacking", {0, 0, 0, 0}, 200, 100};
  fw::Panel Panel1{form, "Panel1", {100, 0, 60, 40}, fw::clSilver};
  fw::Picture ImageA{form, "ImageA", 0, 0, 32, 32, red.Get()};
  fw::Picture ImageB{form, "ImageB", 16, 0, 32, 32, blue.Get()};
  fw::Label Label1{form, nullptr, "Label1", {24, 8, 40, 16}, "LBL", font, false};
  fw::Label Label2{form, nullptr, "Label2", {90, 20, 40, 12}, "UNDER", font, false};
  fw::CheckBox CheckBox1{form, "CheckBox1", {40, 60, 100, 17}, "Check"};
  fw::Edit Edit1{form, "Edit1", {80, 56, 41, 21}, "60"};
  fw::Label Label3{form, nullptr, "Label3", {60, 62, 50, 12}, "LAST", font, false};
};

TEST_F(Stacking, GraphicElementsStackInCreationOrder) {
  const fw::ScreenModel& s = host.Screen();
  EXPECT_EQ(s.PictureAt(5, 5), red.Get());
  EXPECT_EQ(s.PictureAt(20, 5), blue.Get());  // the later picture over the earlier
  EXPECT_EQ(s.PictureAt(40, 2), blue.Get());
  // The opaque label made after the picture covers the part they share.
  EXPECT_EQ(s.PictureAt(30, 12), nullptr);
  EXPECT_EQ(s.FillAt(30, 12), fw::clTeal);
  EXPECT_EQ(s.TextsIn(Label1.ScreenRect()), Trace{"LBL"});
  EXPECT_EQ(s.FillAt(60, 12), fw::clTeal);
}

TEST_F(Stacking, WindowedElementsLieAboveEveryGraphicOne) {
  const fw::ScreenModel& s = host.Screen();
  // The panel, although created before Label2, hides the part of it they share.
  EXPECT_EQ(s.FillAt(110, 25), fw::clSilver);
  EXPECT_EQ(s.TextsIn({105, 22, 4, 4}), Trace{});
  EXPECT_EQ(s.TextsIn({92, 22, 4, 4}), Trace{"UNDER"});
  EXPECT_EQ(s.FillAt(92, 22), fw::clGray);  // a label without a colour shows the window's
  // The last label lies wholly under the check box.
  EXPECT_EQ(s.FillAt(62, 64), fw::clGray);
  EXPECT_EQ(s.TextsIn({61, 63, 3, 3}), Trace{"Check"});
  // The edit box, created after the check box, lies over it.
  EXPECT_EQ(s.FillAt(100, 66), fw::clWhite);
  EXPECT_EQ(s.TextsIn({100, 66, 2, 2}), Trace{"60"});
}

TEST_F(Stacking, PartialRepaintsKeepTheStacking) {
  const fw::ScreenModel& s = host.Screen();
  form.Invalidate({95, 15, 20, 20});
  form.Invalidate({98, 64, 4, 4});
  host.PaintPending();
  EXPECT_EQ(s.FillAt(110, 25), fw::clSilver);
  EXPECT_EQ(s.TextsIn({105, 22, 4, 4}), Trace{});
  EXPECT_EQ(s.TextsIn({100, 66, 2, 2}), Trace{"60"});

  Panel1.SetVisible(false);
  Edit1.SetVisible(false);
  host.PaintPending();
  EXPECT_EQ(s.FillAt(110, 25), fw::clGray);
  EXPECT_EQ(s.TextsIn({105, 22, 4, 4}), Trace{"UNDER"});
  EXPECT_EQ(s.TextsIn({100, 66, 2, 2}), Trace{"Check"});
  EXPECT_EQ(s.FillAt(100, 66), fw::clGray);
}

TEST_F(Stacking, HiddenElementsAreNotPainted) {
  const fw::ScreenModel& s = host.Screen();
  ImageB.SetVisible(false);
  host.PaintPending();
  EXPECT_EQ(s.PictureAt(20, 5), red.Get());
  EXPECT_EQ(s.PictureAt(40, 2), nullptr);
  EXPECT_EQ(s.FillAt(40, 2), fw::clGray);
  ImageB.SetVisible(true);
  host.PaintPending();
  EXPECT_EQ(s.PictureAt(20, 5), blue.Get());
}

TEST_F(Stacking, LabelsAndCheckBoxesWithoutAColourFollowTheWindow) {
  const fw::ScreenModel& s = host.Screen();
  form.SetColor(fw::clBlack);
  host.PaintPending();
  EXPECT_EQ(s.FillAt(92, 22), fw::clBlack);   // Label2, no colour of its own
  EXPECT_EQ(s.FillAt(135, 62), fw::clBlack);  // CheckBox1's background
  EXPECT_EQ(s.FillAt(30, 12), fw::clTeal);    // Label1 keeps its own
  EXPECT_EQ(s.FillAt(190, 90), fw::clBlack);  // the background itself
}

// While the window is collapsed, what lies below its new height is not on the screen;
// restoring it shows the elements as they now are, changes made meanwhile included.
TEST_F(Stacking, CollapsingClipsAndRestoringShowsTheCurrentState) {
  const fw::ScreenModel& s = host.Screen();
  form.SetClientHeight(17);
  host.PaintPending();
  EXPECT_EQ(s.TextsIn({0, 17, 200, 83}), Trace{});
  EXPECT_EQ(s.PictureAt(5, 20), nullptr);
  EXPECT_EQ(s.PictureAt(5, 5), red.Get());

  ImageB.SetVisible(false);
  CheckBox1.SetVisible(false);
  Label2.SetCaption("NEW");
  host.PaintPending();
  form.SetClientHeight(100);
  host.PaintPending();
  EXPECT_EQ(s.PictureAt(40, 28), nullptr);
  EXPECT_EQ(s.FillAt(40, 28), fw::clGray);
  EXPECT_EQ(s.PictureAt(20, 20), red.Get());
  EXPECT_EQ(s.TextsIn({92, 22, 4, 4}), Trace{"NEW"});
  EXPECT_EQ(s.TextsIn({61, 63, 3, 3}), Trace{"LAST"});
  EXPECT_EQ(s.FillAt(62, 64), fw::clLime);
}

class AutoSizeLabel : public HeadlessTest {
 protected:
  AutoSizeLabel() {
    Label5.SetColor(fw::clBlack);
    Show(form);
  }
  fw::Font big{"MS Sans Serif", 19, true, fw::clTeal};
  fw::Form form{app, "Form1", "Overlay", {0, 0, 0, 0}, 289, 138};
  fw::Label Label5{form, nullptr, "Label5", {40, 32, 0, 24}, "Connection will end", big, true};
  fw::Label Label4{form, nullptr, "Label4", {104, 80, 79, 24}, "00:00:00", big, false, fw::Alignment::Center};
};

TEST_F(AutoSizeLabel, KeepsItsLeftEdgeAndTakesTheTextWidth) {
  // The headless metric is a fixed pitch: 10 pixels a character at 19 pixels high.
  EXPECT_EQ(Label5.Bounds(), (Rect{40, 32, 190, 24}));
  EXPECT_EQ(host.Screen().FillAt(225, 40), fw::clBlack);

  Label5.SetCaption("in 9 seconds.");
  EXPECT_EQ(Label5.Bounds(), (Rect{40, 32, 130, 24}));
  host.PaintPending();
  // The part the old text took is the window's background again.
  EXPECT_EQ(host.Screen().FillAt(225, 40), fw::clGray);
  EXPECT_EQ(host.Screen().TextsIn({175, 32, 50, 24}), Trace{});
  EXPECT_EQ(host.Screen().TextsIn(Label5.Bounds()), Trace{"in 9 seconds."});

  Label5.SetCaption("Windows will shutdown");
  EXPECT_EQ(Label5.Bounds(), (Rect{40, 32, 210, 24}));

  fw::Font small;
  Label5.SetFont(small);
  Label5.SetCaption("OFF");
  EXPECT_EQ(Label5.Bounds().width, host.TextWidth(small, "OFF"));
  EXPECT_EQ(Label5.Bounds().left, 40);
}

TEST_F(AutoSizeLabel, AFixedSizeLabelKeepsItsWidth) {
  Label4.SetCaption("01:00:00");
  Label4.SetCaption("1");
  EXPECT_EQ(Label4.Bounds(), (Rect{104, 80, 79, 24}));
}

class PanelBevel : public HeadlessTest {
 protected:
  PanelBevel() {
    Panel1.AlignClient(Label3);
    Label3.SetColor(fw::clWhite);
    Show(form);
  }
  fw::Font big{"MS Sans Serif", 19, true, fw::clLime};
  fw::Form form{app, "Form1", "Panel", {0, 0, 0, 0}, 289, 138};
  fw::Panel Panel1{form, "Panel1", {48, 94, 193, 28}, fw::clGray};
  fw::Label Label3{form, &Panel1, "Label3", {0, 0, 189, 24}, "OFF LINE", big, false, fw::Alignment::Center};
};

TEST_F(PanelBevel, RaisedInnerBevelShrinksTheClientChildByOnePixelEachSide) {
  const fw::ScreenModel& s = host.Screen();
  EXPECT_EQ(Label3.ScreenRect(), (Rect{50, 96, 189, 24}));  // inside the 2-pixel border
  EXPECT_EQ(s.FillAt(50, 100), fw::clWhite);
  EXPECT_EQ(form.ControlAt(50, 100), &Label3);

  Panel1.SetBevelInner(fw::Bevel::bvRaised);
  host.PaintPending();
  EXPECT_EQ(Label3.ScreenRect(), (Rect{51, 97, 187, 22}));
  EXPECT_EQ(Label3.Bounds(), (Rect{0, 0, 187, 22}));
  EXPECT_EQ(s.FillAt(50, 100), fw::clGray);  // the bevel's ring is the panel's
  EXPECT_EQ(s.FillAt(237, 118), fw::clWhite);
  EXPECT_EQ(s.FillAt(238, 119), fw::clGray);
  EXPECT_EQ(form.ControlAt(50, 100), &Panel1);
  EXPECT_EQ(form.ControlAt(51, 97), &Label3);
  EXPECT_EQ(s.TextsIn(Label3.ScreenRect()), Trace{"OFF LINE"});

  Panel1.SetBevelInner(fw::Bevel::bvNone);
  host.PaintPending();
  EXPECT_EQ(Label3.ScreenRect(), (Rect{50, 96, 189, 24}));
  EXPECT_EQ(s.FillAt(50, 100), fw::clWhite);
}

TEST_F(PanelBevel, AHiddenPanelHidesItsChildren) {
  Panel1.SetVisible(false);
  host.PaintPending();
  EXPECT_EQ(host.Screen().TextsIn({48, 94, 193, 28}), Trace{});
  EXPECT_EQ(host.Screen().FillAt(100, 100), fw::clGray);
  EXPECT_EQ(form.ControlAt(100, 100), nullptr);
  EXPECT_FALSE(Label3.Showing());
  EXPECT_TRUE(Label3.Visible());
}

}  // namespace
}  // namespace fwtest
