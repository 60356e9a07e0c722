// The beacon frames share one dome and base and differ in the beam; the car lines up under them.

#include "res/pictures/pictures.h"

#include <gtest/gtest.h>

#include "res/pictures/xpm_reader_for_tests.h"

namespace {

using res::testing::Box;
using res::testing::CountOf;
using res::testing::kNone;
using res::testing::Load;
using res::testing::MirroredAt;
using res::testing::OpaqueBox;
using res::testing::Picture;

constexpr const char* kDarkRed = "#800000";
constexpr const char* kYellow = "#FFFF00";
constexpr const char* kSilver = "#C0C0C0";

// Frames are numbered from 1 and the array from 0, so frame two is index 1 and frame six is index
// 5.
TEST(Beacon, FrameTwoIsFrameSixMirrored) {
  const Picture two = Load(res::kBeaconFrames[1]), six = Load(res::kBeaconFrames[5]);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) EXPECT_TRUE(MirroredAt(two, six, x, y)) << x << "," << y;
}

TEST(Beacon, EveryFrameStandsOnTheSameEighteenPixelFoot) {
  const Picture first = Load(res::kBeaconFrames[0]);
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE("frame " + std::to_string(n + 1));
    const Picture frame = Load(res::kBeaconFrames[n]);
    // The foot fills columns 7 to 24, 24 - 7 + 1 = 18 pixels. Columns 6 and 25 must be transparent
    // too, or a wider foot would pass.
    for (int y = 28; y <= 29; ++y) {
      for (int x = 7; x <= 24; ++x) EXPECT_TRUE(frame.opaque(x, y)) << x << "," << y;
      EXPECT_FALSE(frame.opaque(6, y));
      EXPECT_FALSE(frame.opaque(25, y));
    }
    // Two rows of 32 pixels, all of them transparent, make 64.
    EXPECT_EQ(CountOf(frame, kNone, 0, 30, 31, 31), 64) << "the foot is the bottom of the drawing";
    // The base (rim, band, plate and foot) is common to all frames.
    for (int y = 23; y <= 29; ++y)
      for (int x = 7; x <= 24; ++x)
        if (first.opaque(x, y)) {
          // Only pixels that are opaque in the first frame are compared, so a beam may paint
          // beside the rim where that frame is transparent.
          EXPECT_EQ(frame.at(x, y), first.at(x, y)) << x << "," << y;
        }
  }
}

TEST(Beacon, DarkFrameIsTheDomeAlone) {
  const Picture dark = Load(res::kBeaconFrames[0]);
  // A box is left, top, right, bottom, all inclusive. The dome is 12 columns wide with 10 empty
  // ones on either side, and row 22 is the last above the base.
  EXPECT_EQ(OpaqueBox(dark, 0, 22), (Box{10, 10, 21, 22}));
  for (const char* colour : {kDarkRed, "#FF0000", "#FFFFFF", kYellow}) {
    EXPECT_GT(CountOf(dark, colour, 10, 10, 21, 22), 0) << colour;
  }
  EXPECT_GT(CountOf(dark, kDarkRed, 10, 10, 21, 22), CountOf(dark, "#FF0000", 10, 10, 21, 22) / 2);
}

// Where the beam reaches in each frame: the opaque area above the base.
struct BeamCase {
  int frame;
  Box above_base;
  int dome_left_dark_red;   // dark red pixels left in the dome's left half: 0 when it is hidden
  int dome_right_dark_red;  // the same for its right half
};

TEST(Beacon, BeamSweepsAcrossTheFrames) {
  const Picture dark = Load(res::kBeaconFrames[0]);
  // The 12 dome columns split into two halves of six, 10 to 15 and 16 to 21. The unlit frame's
  // counts serve as the measure for a half the beam leaves uncovered.
  const int left_half = CountOf(dark, kDarkRed, 10, 10, 15, 22);
  const int right_half = CountOf(dark, kDarkRed, 16, 10, 21, 22);
  // The boxes of frames 2 and 6 mirror each other: column x becomes 31 - x, so 2 to 21 turns into
  // 10 to 29.
  const BeamCase cases[] = {
      {2, {2, 2, 21, 22}, left_half, right_half},
      {3, {2, 2, 21, 22}, 0, right_half},
      {4, {2, 2, 25, 22}, 0, 0},
      {5, {10, 2, 29, 22}, left_half, 0},
      {6, {10, 2, 29, 22}, left_half, right_half},
      {9, {2, 4, 25, 22}, -1, -1},
  };
  for (const BeamCase& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame));
    const Picture frame = Load(res::kBeaconFrames[c.frame - 1]);
    EXPECT_EQ(OpaqueBox(frame, 0, 22), c.above_base);
    // A negative count, as for frame 9, skips the check, while 0 is a real expectation that no
    // dark red is left.
    if (c.dome_left_dark_red >= 0) {
      EXPECT_EQ(CountOf(frame, kDarkRed, 10, 10, 15, 22), c.dome_left_dark_red);
    }
    if (c.dome_right_dark_red >= 0) {
      EXPECT_EQ(CountOf(frame, kDarkRed, 16, 10, 21, 22), c.dome_right_dark_red);
    }
    // Silver sparkles on the rim and yellow specks inside, outside the dome and base.
    EXPECT_GT(CountOf(frame, kSilver, 0, 0, 31, 9), 0);
    // The dome has yellow of its own, so its box is subtracted; otherwise that yellow alone would
    // satisfy the check.
    EXPECT_GT(CountOf(frame, kYellow, 0, 0, 31, 22) - CountOf(frame, kYellow, 10, 10, 21, 22), 0);
  }
  const Picture front = Load(res::kBeaconFrames[3]);
  EXPECT_GE(CountOf(front, kYellow, 11, 13, 15, 17), 6) << "a sparkle at the centre of the oval";
}

TEST(Beacon, GlowsBehindTheDomeLightItsEdges) {
  const Picture dark = Load(res::kBeaconFrames[0]);
  const Picture seven = Load(res::kBeaconFrames[6]), eight = Load(res::kBeaconFrames[7]);
  const Picture nine = Load(res::kBeaconFrames[8]);
  EXPECT_EQ(OpaqueBox(seven, 0, 22).right, 29);
  // Columns 0 to 20 by rows 0 to 9 are 210 pixels, and every one has to be transparent.
  EXPECT_EQ(CountOf(seven, kNone, 0, 0, 20, 9), 21 * 10) << "the narrow glow keeps right of the dome";
  // Column 21 is the dome's right edge, and column 20 just inside it must hold more white than in
  // the unlit frame.
  EXPECT_GT(CountOf(seven, kYellow, 21, 13, 21, 21), 0);
  EXPECT_GT(CountOf(seven, "#FFFFFF", 20, 13, 20, 21), CountOf(dark, "#FFFFFF", 20, 13, 20, 21));
  EXPECT_EQ(OpaqueBox(eight, 0, 22).left, 10);
  EXPECT_LT(OpaqueBox(eight, 0, 22).top, 10) << "the wider glow rises above the dome";
  EXPECT_GT(CountOf(eight, "#FF0000", 22, 1, 29, 9), 20);
  // Column 10 is the dome's left edge, so in frame nine the light shows on the other side.
  EXPECT_GT(CountOf(nine, kYellow, 10, 13, 10, 21), 0);
}

TEST(Car, SitsUnderTheBeaconFoot) {
  const Picture car = Load(res::kCar), beacon = Load(res::kBeaconFrames[0]);
  const Box body = OpaqueBox(car, 0, 31);
  EXPECT_EQ(body, (Box{0, 8, 31, 27}));
  // In the window the beacon is at (128, 0) and the car at (128, 24).
  const int beacon_bottom = OpaqueBox(beacon, 0, 31).bottom;
  EXPECT_EQ(beacon_bottom, 29);
  // The car's top row 8 lands on window row 32. The foot ends on row 29, which leaves rows 30 and
  // 31 between them.
  EXPECT_EQ(24 + body.top, 32) << "the roof lies just under the foot";
  Box roof = OpaqueBox(car, 8, 8);
  // Both pictures start at the same x in the window, so the roof's columns compare directly with
  // the foot's 7 to 24.
  EXPECT_GE(roof.left, 7);
  EXPECT_LE(roof.right, 24);
  EXPECT_GT(roof.right - roof.left, 8) << "the roof is broad enough to carry the foot";
}

TEST(Car, FrontViewRows) {
  const Picture car = Load(res::kCar);
  for (int x = 0; x < 32; ++x) EXPECT_TRUE(car.opaque(x, 20)) << "the bumper spans the car, column " << x;
  EXPECT_GT(CountOf(car, "#FFFFFF", 0, 20, 31, 20), 26);
  for (int x = 0; x < 32; ++x) {
    const bool lamp = x == 5 || x == 6 || x == 25 || x == 26;
    EXPECT_EQ(car.at(x, 21) == kYellow, lamp) << "column " << x;
  }
  // Together with the row above, this rules out yellow anywhere but in the four lamp pixels.
  EXPECT_EQ(CountOf(car, kYellow, 0, 0, 31, 31), 4);
  for (int y = 24; y <= 27; ++y) {
    EXPECT_EQ(CountOf(car, "#000000", 0, y, 15, y), 5) << "left wheel, row " << y;
    EXPECT_EQ(CountOf(car, "#000000", 16, y, 31, y), 5) << "right wheel, row " << y;
    EXPECT_EQ(CountOf(car, kNone, 10, y, 21, y), 12) << "open under the car, row " << y;
  }
  // The roof and windscreen narrow upwards.
  for (int y = 9; y <= 13; ++y) EXPECT_LE(OpaqueBox(car, y - 1, y - 1).right, OpaqueBox(car, y, y).right);
  // The loop accepts equal neighbouring rows, so a straight side would pass it; this demands at
  // least one real step.
  EXPECT_LT(OpaqueBox(car, 8, 8).right, OpaqueBox(car, 13, 13).right);
}

}  // namespace
