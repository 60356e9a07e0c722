// XPM pictures turned into the ARGB32 bytes tray hosts read.
#include "platform/tray/argb_pixmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "res/pictures/pictures.h"

namespace {

using platform::ArgbPixmapFromXpm;

TEST(ArgbPixmapTest, PixelsComeOutRowByRowAsAlphaRedGreenBlue) {
  // Two characters per pixel, a palette line with another visual before the colour, and
  // both spellings of None and of hex digits.
  const char* const xpm[] = {
      "3 2 4 2", "aa c #123456", "bb m #FFFFFF c None", "cc c #abCDef", "dd c none", "aabbcc", "ccddaa",
  };
  platform::ArgbPixmap pixmap = ArgbPixmapFromXpm(xpm);
  ASSERT_EQ(pixmap.width, 3);
  ASSERT_EQ(pixmap.height, 2);
  const std::vector<std::uint8_t> expected = {
      0xFF, 0x12, 0x34, 0x56, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xAB, 0xCD, 0xEF,
      0xFF, 0xAB, 0xCD, 0xEF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x12, 0x34, 0x56,
  };
  EXPECT_EQ(pixmap.bytes, expected);
}

TEST(ArgbPixmapTest, TheWindowIconConverts) {
  platform::ArgbPixmap pixmap = ArgbPixmapFromXpm(res::kWindowIcon);
  EXPECT_EQ(pixmap.width, 32);
  EXPECT_EQ(pixmap.height, 32);
  EXPECT_EQ(pixmap.bytes.size(), 32u * 32u * 4u);
}

TEST(ArgbPixmapTest, PicturesThatDoNotFitTogetherGiveNothing) {
  const char* const bad_header[] = {"2 x 1 1", "a c #000000", "aa"};
  const char* const zero_size[] = {"0 1 1 1", "a c #000000", ""};
  const char* const named_colour[] = {"1 1 1 1", "a c red", "a"};
  const char* const short_hex[] = {"1 1 1 1", "a c #FFF", "a"};
  const char* const bad_hex[] = {"1 1 1 1", "a c #GG0000", "a"};
  const char* const no_colour_key[] = {"1 1 1 1", "a m #000000", "a"};
  const char* const unknown_pixel[] = {"2 1 1 1", "a c #000000", "ab"};
  const char* const short_row[] = {"3 1 1 1", "a c #000000", "aa"};
  const char* const huge[] = {"100000 100000 1 1", "a c #000000", "a"};
  const char* const* const cases[] = {bad_header,    zero_size,     named_colour, short_hex, bad_hex,
                                      no_colour_key, unknown_pixel, short_row,    huge};
  for (const char* const* xpm : cases) {
    SCOPED_TRACE(xpm[0] + std::string(" / ") + xpm[1]);
    platform::ArgbPixmap pixmap = ArgbPixmapFromXpm(xpm);
    EXPECT_TRUE(pixmap.empty());
    EXPECT_TRUE(pixmap.bytes.empty());
  }
  EXPECT_TRUE(ArgbPixmapFromXpm(nullptr).empty());
}

}  // namespace
