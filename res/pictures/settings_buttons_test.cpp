// The settings buttons: one double arrow, mirrored between the two sides, inside frames that are
// lit the same way on both sides.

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

constexpr const char* kWhite = "#FFFFFF";
constexpr const char* kBlack = "#000000";

bool InArrowBox(int x, int y) {
  return x >= 10 && x <= 21 && y >= 9 && y <= 22;
}

TEST(SettingsButtons, RightArrowIsTwoNavyTrianglesWithoutAFrame) {
  const Picture right = Load(res::kLeftSettingsButton);
  EXPECT_EQ(OpaqueBox(right, 0, 31), (Box{10, 9, 21, 22}));
  EXPECT_EQ(right.colours, (std::set<std::string>{kNone, "#000080", "#808080"}));
  // Pointing right: the upright edge is full height, the tip a pixel or two.
  EXPECT_EQ(14, 32 - CountOf(right, kNone, 10, 0, 10, 31));
  EXPECT_LE(32 - CountOf(right, kNone, 21, 0, 21, 31), 2);
  // Two triangles: the second one's upright edge stands inside the first's area.
  EXPECT_GE(32 - CountOf(right, kNone, 15, 0, 15, 31), 12);
  EXPECT_EQ(right.at(10, 15), "#808080") << "shaded along the left edge";
}

TEST(SettingsButtons, LeftArrowIsTheRightArrowMirrored) {
  const Picture right = Load(res::kLeftSettingsButton), left = Load(res::kRightSettingsButton);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) EXPECT_TRUE(MirroredAt(right, left, x, y)) << x << "," << y;
}

struct FrameCase {
  const char* name;
  res::Xpm right, left;
  const char* top_left_edge;
  const char* bottom_right_edge;
};

TEST(SettingsButtons, HoverAndPressedFramesAreTheSameOnBothSides) {
  const Picture plain_right = Load(res::kLeftSettingsButton), plain_left = Load(res::kRightSettingsButton);
  const FrameCase cases[] = {
      {"hover", res::kLeftSettingsButtonHover, res::kRightSettingsButtonHover, kWhite, kBlack},
      {"pressed", res::kLeftSettingsButtonPressed, res::kRightSettingsButtonPressed, kBlack, kWhite},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture right = Load(c.right), left = Load(c.left);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        if (InArrowBox(x, y)) {
          EXPECT_EQ(right.at(x, y), plain_right.at(x, y)) << "the arrow does not move";
          EXPECT_EQ(left.at(x, y), plain_left.at(x, y));
          continue;
        }
        EXPECT_EQ(right.at(x, y), left.at(x, y)) << "the frame is not mirrored";
        const bool ring = x >= 3 && x <= 28 && y >= 3 && y <= 28 && !(x >= 5 && x <= 26 && y >= 5 && y <= 26);
        EXPECT_EQ(right.opaque(x, y), ring);
      }
    // Two pixels wide on each side; corners aside, top and left share a colour, bottom and right the other.
    for (int i = 6; i <= 25; ++i) {
      for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(right.at(i, 3 + d), c.top_left_edge);
        EXPECT_EQ(right.at(3 + d, i), c.top_left_edge);
        EXPECT_EQ(right.at(i, 28 - d), c.bottom_right_edge);
        EXPECT_EQ(right.at(28 - d, i), c.bottom_right_edge);
      }
    }
  }
}

}  // namespace
