// Every picture parses as the palette-limited XPM the window expects; the computers, the Cancel
// glyph and the icon show what they must.

#include "res/pictures/pictures.h"

#include <gtest/gtest.h>

#include "res/pictures/xpm_reader_for_tests.h"

namespace {

using res::testing::CountOf;
using res::testing::kNone;
using res::testing::Load;
using res::testing::MirroredAt;
using res::testing::Parse;
using res::testing::Picture;

// Checks the compiled-in pictures by turning XPM data into grids of colour names and asking about
// single pixels and whole rectangles. The table test calls Parse itself and compares size and
// transparency; the later tests go through Load, which reports a parse fault as a failed
// expectation, and then look at the pixels through at, MirroredAt and CountOf. Coordinates are x
// then y, counted from 0 at the top left, and CountOf includes both corners of its rectangle. The
// tests share no state, since each loads the pictures it needs.
struct Expected {
  const char* name;
  res::Xpm xpm;
  int width, height;
  bool transparent;  // whether the colour None occurs
};

TEST(Pictures, AreWellFormedWithTheirSizeAndMask) {
  const Expected table[] = {
      {"beacon 1", res::kBeaconFrames[0], 32, 32, true},
      {"beacon 2", res::kBeaconFrames[1], 32, 32, true},
      {"beacon 3", res::kBeaconFrames[2], 32, 32, true},
      {"beacon 4", res::kBeaconFrames[3], 32, 32, true},
      {"beacon 5", res::kBeaconFrames[4], 32, 32, true},
      {"beacon 6", res::kBeaconFrames[5], 32, 32, true},
      {"beacon 7", res::kBeaconFrames[6], 32, 32, true},
      {"beacon 8", res::kBeaconFrames[7], 32, 32, true},
      {"beacon 9", res::kBeaconFrames[8], 32, 32, true},
      {"car", res::kCar, 32, 32, true},
      {"receive", res::kComputerReceive, 48, 48, false},
      {"receive lit", res::kComputerReceiveLit, 48, 48, false},
      {"transmit", res::kComputerTransmit, 48, 48, false},
      {"transmit lit", res::kComputerTransmitLit, 48, 48, false},
      {"left settings button", res::kLeftSettingsButton, 32, 32, true},
      {"left settings button, hover", res::kLeftSettingsButtonHover, 32, 32, true},
      {"left settings button, pressed", res::kLeftSettingsButtonPressed, 32, 32, true},
      {"right settings button", res::kRightSettingsButton, 32, 32, true},
      {"right settings button, hover", res::kRightSettingsButtonHover, 32, 32, true},
      {"right settings button, pressed", res::kRightSettingsButtonPressed, 32, 32, true},
      {"cancel glyph", res::kCancelGlyph, 36, 18, false},
      {"cancel glyph normal", res::kCancelGlyphNormal, 18, 18, true},
      {"window icon", res::kWindowIcon, 32, 32, true},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.name);
    // A new Picture is needed for each row, because Parse appends rows and adds colours to
    // whatever the object already holds.
    Picture picture;
    // A parse fault ends the whole test here, so the size and colour checks never look at a
    // half-filled picture; the later table rows are then not checked either.
    ASSERT_EQ(Parse(e.xpm, picture), "");
    EXPECT_EQ(picture.width, e.width);
    EXPECT_EQ(picture.height, e.height);
    // Parse collects the colours of the pixels, not of the colour table, so None must really be
    // used somewhere; a mere definition does not count.
    EXPECT_EQ(picture.colours.count(kNone) == 1, e.transparent);
  }
}

TEST(Computers, TransmitIsTheReceiveComputerMirrored) {
  const Picture rx = Load(res::kComputerReceive), rx_lit = Load(res::kComputerReceiveLit);
  const Picture tx = Load(res::kComputerTransmit), tx_lit = Load(res::kComputerTransmitLit);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      // Column x is compared with column 47 - x of the other picture, so 0 pairs with 47 and 23
      // with 24.
      EXPECT_TRUE(MirroredAt(rx, tx, x, y)) << x << "," << y;
      EXPECT_TRUE(MirroredAt(rx_lit, tx_lit, x, y)) << x << "," << y;
    }
  // The receive computer's lamp is at the left of its system unit and its cable on the right.
  EXPECT_GT(CountOf(rx, "#00FF00", 0, 30, 23, 47), 0);
  // The 48 columns split evenly into 0 to 23 and 24 to 47, so a lamp on the wrong side fails here
  // even if the left half has green too.
  EXPECT_EQ(CountOf(rx, "#00FF00", 24, 30, 47, 47), 0);
  EXPECT_GT(CountOf(rx, "#008000", 0, 30, 23, 47), 0);
  // Both strips are 6 columns by 20 rows, so the two counts can be compared directly; the cable
  // shows as extra black on the right.
  EXPECT_GT(CountOf(rx, "#000000", 42, 10, 47, 29), CountOf(rx, "#000000", 0, 10, 5, 29));
}

TEST(Computers, LitDiffersOnlyInTheScreenBackground) {
  const Picture unlit = Load(res::kComputerReceive), lit = Load(res::kComputerReceiveLit);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      // The screen is 26 columns (11 to 36) by 18 rows (9 to 26), edges included. Outside it the
      // two pictures must agree pixel for pixel, the lamp included.
      const bool screen = x >= 11 && x <= 36 && y >= 9 && y <= 26;
      if (!screen) {
        EXPECT_EQ(unlit.at(x, y), lit.at(x, y));
      } else if (unlit.at(x, y) == "#000000" || unlit.at(x, y) == "#000080") {
        EXPECT_EQ(lit.at(x, y), "#00FFFF");  // black background and navy marks turn cyan
      } else {
        EXPECT_EQ(unlit.at(x, y), lit.at(x, y));  // the trace stays
      }
    }
  EXPECT_EQ(unlit.at(0, 0), "#808080");
  EXPECT_EQ(unlit.at(47, 0), "#808080");
  // More than half of the screen's 468 pixels, that is at least 235, must be black, so the
  // heartbeat and the marks stay small beside the background.
  EXPECT_GT(CountOf(unlit, "#000000", 11, 9, 36, 26), 26 * 18 / 2);
  // Two tiny navy marks, in opposite corners of the screen.
  EXPECT_GT(CountOf(unlit, "#000080", 11, 9, 14, 11), 0);
  EXPECT_GT(CountOf(unlit, "#000080", 33, 24, 36, 26), 0);
  // The two corner boxes do not overlap, so their sum equals the count for the whole picture only
  // when no navy pixel lies anywhere else.
  EXPECT_EQ(CountOf(unlit, "#000080", 0, 0, 47, 47),
            CountOf(unlit, "#000080", 11, 9, 14, 11) + CountOf(unlit, "#000080", 33, 24, 36, 26));
}

TEST(Computers, HeartbeatRisesEightAndFallsSixAroundRow18) {
  const Picture rx = Load(res::kComputerReceive);
  // Both start outside the picture, so a screen without any green leaves 48 and -1 and fails the
  // two checks below. The search keeps to the screen because the lamp further down has the same
  // green.
  int top = 48, bottom = -1;
  for (int y = 9; y <= 26; ++y)
    for (int x = 11; x <= 36; ++x)
      if (rx.at(x, y) == "#00FF00") {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // Rows count downwards, so the rise ends at the smaller number: row 10 at the top and row 24 at
  // the bottom.
  EXPECT_EQ(top, 18 - 8);
  EXPECT_EQ(bottom, 18 + 6);
  // The trace must touch both side edges of the screen on its base row.
  EXPECT_EQ(rx.at(11, 18), "#00FF00");
  EXPECT_EQ(rx.at(36, 18), "#00FF00");
  EXPECT_EQ(CountOf(rx, "#00FF00", 0, 0, 47, 8), 0);
}

TEST(CancelGlyph, NormalCrossThenDisabledOutlineOnOlive) {
  const Picture glyph = Load(res::kCancelGlyph), normal = Load(res::kCancelGlyphNormal);
  EXPECT_EQ(glyph.at(0, 17), "#808000") << "the bottom-left pixel names the transparent colour";
  for (const char* colour : {"#800000", "#FF0000", "#808080"}) {
    EXPECT_GT(CountOf(glyph, colour, 0, 0, 17, 17), 0) << colour;
  }
  for (int y = 0; y < 18; ++y)
    for (int x = 18; x < 36; ++x) {
      const std::string& c = glyph.at(x, y);
      // The disabled half may hold only olive, grey and white, so any red left over from the
      // normal cross fails.
      EXPECT_TRUE(c == "#808000" || c == "#808080" || c == "#FFFFFF") << x << "," << y << " " << c;
    }
  EXPECT_GT(CountOf(glyph, "#FFFFFF", 18, 0, 35, 17), 0);
  // The separate picture must equal the left half of the glyph, with olive replaced by None and
  // every other colour unchanged.
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x)
      EXPECT_EQ(normal.at(x, y), glyph.at(x, y) == "#808000" ? kNone : glyph.at(x, y)) << x << "," << y;
}

TEST(WindowIcon, TwoComputersOnATransparentBackground) {
  const Picture icon = Load(res::kWindowIcon);
  for (const char* colour : {"#C0C0C0", "#000000", "#00FF00", "#FFFF00"}) {
    EXPECT_GT(CountOf(icon, colour, 0, 0, 31, 31), 0) << colour;
  }
  // One computer fills the upper left, the other the lower right; the other corners are empty.
  EXPECT_GT(CountOf(icon, "#C0C0C0", 0, 0, 15, 15), 20);
  EXPECT_GT(CountOf(icon, "#C0C0C0", 16, 16, 31, 31), 20);
  // The rectangle is 12 by 12, so a count of 144 means that every pixel in it is transparent.
  EXPECT_EQ(CountOf(icon, kNone, 20, 0, 31, 11), 12 * 12);
  EXPECT_EQ(CountOf(icon, "#FFFF00", 16, 0, 31, 15), 0);
}

}  // namespace
