// What the FLTK host puts on the screen: pictures with their transparency, opaque labels,
// stacking, partial repaints, and the pinned font's metrics.
#include <gtest/gtest.h>

#include <FL/x.H>

#include <algorithm>
#include <optional>
#include <vector>

#include "framework/fltk/font_table.h"
#include "framework/timer.h"
#include "tests/framework/fltk/fltk_fixture.h"

namespace fltk_test {
namespace {

using fw::Color;

constexpr Color kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

using FltkPaintingTest = FltkTest;

TEST_F(FltkPaintingTest, PicturesShowTheFormThroughTheirTransparentPixelsAndStackInCreationOrder) {
  EXPECT_EQ(PixelAt(9, 9), fw::clGray) << "transparent corner of the red picture";
  EXPECT_EQ(PixelAt(20, 12), kRed);
  EXPECT_EQ(PixelAt(30, 30), kBlue) << "the later picture lies over the earlier one";

  // The transparent pixels follow the form's colour when it changes.
  form->SetColor(fw::clBlack);
  Settle();
  EXPECT_EQ(PixelAt(9, 9), fw::clBlack);
  EXPECT_EQ(PixelAt(20, 12), kRed);
  EXPECT_EQ(PixelAt(TestForm::kBackgroundX, TestForm::kBackgroundY), fw::clBlack);
}

TEST_F(FltkPaintingTest, LabelIsOpaqueWithItsOwnBackgroundAndTextColour) {
  const auto pixels = driver->Pixels(xid, {60, 8, 80, 24});
  ASSERT_EQ(pixels.size(), 80u * 24u);
  EXPECT_EQ(pixels.back(), fw::clWhite) << "the label's own background, bottom-right";
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), fw::clGray), 0) << "no form colour shows through";
  // Fully covered pixels of the bold 19-pixel glyphs have exactly the text colour.
  EXPECT_GT(std::count(pixels.begin(), pixels.end(), fw::clBlack), 20);

  // Text is top-aligned and left-aligned: the ink starts near the box's top-left.
  int firstInkRow = -1, firstInkCol = 80;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80; ++x)
      if (pixels[y * 80 + x] == fw::clBlack) {
        if (firstInkRow < 0) firstInkRow = y;
        firstInkCol = std::min(firstInkCol, x);
      }
  EXPECT_LE(firstInkRow, 6);
  EXPECT_LE(firstInkCol, 4);
}

TEST_F(FltkPaintingTest, CentredStatusTextInThePanelUsesItsFontColour) {
  const fw::Rect inner = form->panel.InnerRect();
  const auto pixels = driver->Pixels(xid, inner);
  ASSERT_FALSE(pixels.empty());
  EXPECT_GT(std::count(pixels.begin(), pixels.end(), fw::clLime), 20);
  // Centred: about as much room left of the ink as right of it.
  int left = inner.width, right = -1;
  for (int y = 0; y < inner.height; ++y)
    for (int x = 0; x < inner.width; ++x)
      if (pixels[y * inner.width + x] == fw::clLime) left = std::min(left, x), right = std::max(right, x);
  ASSERT_GE(right, left);
  EXPECT_NEAR(left, inner.width - 1 - right, 4);
}

TEST_F(FltkPaintingTest, WindowedControlLiesAboveAPictureMadeAfterIt) {
  // The green picture overlaps the button's right part; the button's face covers it.
  const auto inside = PixelAt(205, 30);
  ASSERT_TRUE(inside);
  EXPECT_NE(*inside, kGreen);
  EXPECT_EQ(*inside, fw::clBtnFace);
  EXPECT_EQ(PixelAt(190, 40), kGreen) << "where the button does not reach";
}

TEST_F(FltkPaintingTest, RepaintsOnlyWhatWasInvalidated) {
  const int redBefore = form->red.paints, greenBefore = form->green.paints;
  // The label lies clear of both counting pictures.
  form->label.SetCaption("Xy");
  Settle();
  EXPECT_EQ(form->red.paints, redBefore);
  EXPECT_EQ(form->green.paints, greenBefore);

  // Showing the blue picture again after hiding it repaints what lies under it: the red one.
  form->blue.SetVisible(false);
  Settle();
  EXPECT_EQ(form->red.paints, redBefore + 1);
  EXPECT_EQ(form->green.paints, greenBefore);
  EXPECT_EQ(PixelAt(30, 30), kRed);
}

// A state seen before is repainted from what was composed then; the result must be what
// drawing gives, and a change beneath (the form's colour) must never bring back the old one.
TEST_F(FltkPaintingTest, RepeatedStatesRepaintAsDrawnAndFollowTheFormColour) {
  struct Expect {
    int x, y;
    Color color;
  };
  auto check = [&](const char* when, std::initializer_list<Expect> points) {
    for (const Expect& p : points)
      EXPECT_EQ(PixelAt(p.x, p.y), p.color) << when << " at " << p.x << "," << p.y;
  };
  for (int round = 0; round < 3; ++round) {
    form->blue.SetVisible(false);
    Settle();
    check("blue hidden", {{30, 30, kRed}, {9, 9, fw::clGray}, {50, 50, fw::clGray}});
    form->blue.SetVisible(true);
    Settle();
    check("blue shown", {{30, 30, kBlue}, {20, 12, kRed}, {50, 50, kBlue}});
    form->red.SetVisible(false);
    Settle();
    check("red hidden", {{20, 12, fw::clGray}, {30, 30, kBlue}});
    form->red.SetVisible(true);
    Settle();
    check("red shown", {{20, 12, kRed}, {9, 9, fw::clGray}});
  }
  form->SetColor(fw::clBlack);
  Settle();
  form->red.SetVisible(false);
  Settle();
  check("red hidden on black", {{20, 12, fw::clBlack}});
  form->red.SetVisible(true);
  Settle();
  check("red shown on black", {{20, 12, kRed}, {9, 9, fw::clBlack}});
}

// Changes made by timers go to the screen between FLTK's flushes when their look was
// composed before. Each tick checks what the previous one left on the screen.
TEST_F(FltkPaintingTest, TimerTicksShowEachStateAsDrawn) {
  fw::Timer toggler(app->Timers(), "Toggler", 20, true);
  struct Seen {
    std::optional<Color> overlap, corner;
    bool blueShown;
    Color form;
  };
  std::vector<Seen> seen;
  int ticks = 0;
  toggler.OnTimer = [&] {
    if (ticks > 0) {
      XSync(fl_display, False);  // what this client sent is on the server before we look
      seen.push_back({PixelAt(30, 30), PixelAt(9, 9), form->blue.Visible(), form->GetColor()});
    }
    if (++ticks == 9) form->SetColor(fw::clBlack);
    form->blue.SetVisible(!form->blue.Visible());
  };
  ASSERT_TRUE(Until([&] { return ticks >= 16; }));
  toggler.SetEnabled(false);
  ASSERT_GE(seen.size(), 15u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].overlap, seen[i].blueShown ? kBlue : kRed) << "after tick " << i + 1;
    EXPECT_EQ(seen[i].corner, seen[i].form) << "after tick " << i + 1;
  }
  // A later repaint elsewhere goes through the back buffer, which must hold the last state.
  const Color overlap = form->blue.Visible() ? kBlue : kRed;
  form->label.SetCaption("Zz");
  Settle();
  EXPECT_EQ(PixelAt(30, 30), overlap);
}

TEST_F(FltkPaintingTest, GraphicsExposuresAreOffOnFltksGc) {
  XGCValues values{};
  ASSERT_TRUE(XGetGCValues(fl_display, fl_gc, GCGraphicsExposures, &values));
  EXPECT_FALSE(values.graphics_exposures);
}

TEST_F(FltkPaintingTest, DesignedFontMapsToLiberationSansWithTheLabelsWidths) {
  EXPECT_EQ(fw::fltk::FontTable::Instance().FaceFor("MS Sans Serif"), "Liberation Sans");
  const fw::Font big{"MS Sans Serif", 19, true};
  struct Case {
    const char* text;
    int designedWidth;
  };
  // The self-sized labels were laid out for these widths; the substitute must fit them.
  for (const Case& c : {Case{"TX", 28}, Case{"RX", 29}, Case{"00:00:00", 79}}) {
    const int w = host->TextWidth(big, c.text);
    EXPECT_LE(w, c.designedWidth) << c.text;
    EXPECT_GE(w, c.designedWidth * 3 / 4) << c.text;
  }
  // Bold is really bold, and size is in pixels.
  EXPECT_GT(host->TextWidth(big, "00:00:00"), host->TextWidth({"MS Sans Serif", 19, false}, "00:00:00"));
  EXPECT_LT(host->TextWidth({"MS Sans Serif", 11, false}, "00:00:00"),
            host->TextWidth(big, "00:00:00") * 2 / 3);
}

}  // namespace
}  // namespace fltk_test
