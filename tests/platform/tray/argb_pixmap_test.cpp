// XPM pictures turned into the ARGB32 bytes tray hosts read.
#include "platform/tray/argb_pixmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "res/pictures/pictures.h"

namespace {

using platform::ArgbPixmapFromXpm;

// The header "3 2 4 2" means 3 pixels wide, 2 high, 4 colours and 2 characters per pixel, so the
// row "aabbcc" is the three pixels aa, bb and cc.
TEST(ArgbPixmapTest, PixelsComeOutRowByRowAsAlphaRedGreenBlue) {
  // Two characters per pixel, a palette line with another visual before the colour, and
  // both spellings of None and of hex digits.
  const char* const xpm[] = {
      "3 2 4 2", "aa c #123456", "bb m #FFFFFF c None", "cc c #abCDef", "dd c none", "aabbcc", "ccddaa",
  };
  platform::ArgbPixmap pixmap = ArgbPixmapFromXpm(xpm);
  ASSERT_EQ(pixmap.width, 3);
  ASSERT_EQ(pixmap.height, 2);
  // Four bytes per pixel. Opaque colours get alpha FF; both bb and dd are None and become four
  // zero bytes, which shows that the m entry of bb was passed over.
  const std::vector<std::uint8_t> expected = {
      0xFF, 0x12, 0x34, 0x56, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xAB, 0xCD, 0xEF,
      0xFF, 0xAB, 0xCD, 0xEF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x12, 0x34, 0x56,
  };
  EXPECT_EQ(pixmap.bytes, expected);
}

TEST(ArgbPixmapTest, TheWindowIconConverts) {
  platform::ArgbPixmap pixmap = ArgbPixmapFromXpm(res::kWindowIconLines);
  EXPECT_EQ(pixmap.width, 32);
  EXPECT_EQ(pixmap.height, 32);
  // 4096 bytes, so the rows have no padding between them.
  EXPECT_EQ(pixmap.bytes.size(), 32u * 32u * 4u);
}

// Each picture breaks one rule and keeps the rest as plain as possible, so a refusal points to
// that rule. The result must be empty as a whole, with no half-filled bytes left behind.
TEST(ArgbPixmapTest, PicturesThatDoNotFitTogetherGiveNothing) {
  const char* const bad_header[] = {"2 x 1 1", "a c #000000", "aa"};
  const char* const zero_size[] = {"0 1 1 1", "a c #000000", ""};
  const char* const named_colour[] = {"1 1 1 1", "a c red", "a"};
  const char* const short_hex[] = {"1 1 1 1", "a c #FFF", "a"};
  const char* const bad_hex[] = {"1 1 1 1", "a c #GG0000", "a"};
  const char* const no_colour_key[] = {"1 1 1 1", "a m #000000", "a"};
  // The second pixel, b, has no palette line.
  const char* const unknown_pixel[] = {"2 1 1 1", "a c #000000", "ab"};
  const char* const short_row[] = {"3 1 1 1", "a c #000000", "aa"};
  // At four bytes per pixel this would need 40 billion bytes, which is more than 32 bits can
  // count.
  const char* const huge[] = {"100000 100000 1 1", "a c #000000", "a"};
  const std::span<const char* const> cases[] = {
      bad_header, zero_size, named_colour, short_hex, bad_hex, no_colour_key, unknown_pixel, short_row, huge};
  for (std::span<const char* const> xpm : cases) {
    // Names the failing picture by its header and its first colour line.
    SCOPED_TRACE(xpm[0] + std::string(" / ") + xpm[1]);
    platform::ArgbPixmap pixmap = ArgbPixmapFromXpm(xpm);
    EXPECT_TRUE(pixmap.empty());
    EXPECT_TRUE(pixmap.bytes.empty());
  }
  EXPECT_TRUE(ArgbPixmapFromXpm({}).empty());
}

TEST(ArgbPixmapTest, OnlyTheArraysLinesAreRead) {
  // The arrays compiled in have no null line at their end; every line is its own heap block,
  // so the address sanitizer sees a read past one.
  const auto heap = [](std::initializer_list<std::string_view> lines) {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::string_view line : lines) {
      // The extra byte is the string's terminator: make_unique zeroes the array and the copy below
      // leaves that last byte alone.
      blocks.push_back(std::make_unique<char[]>(line.size() + 1));
      std::memcpy(blocks.back().get(), line.data(), line.size());
    }
    return blocks;
  };
  const struct {
    const char* what;
    std::vector<std::unique_ptr<char[]>> lines;
    int height;  // 0 when refused
  } cases[] = {
      {"more rows than lines", heap({"1 3 1 1", "a c #000000", "a", "a"}), 0},
      {"more colours than lines", heap({"1 1 2000000000 1", "a c #000000", "a"}), 0},
      {"a colour cut short", heap({"1 1 1 1", "a c #F", "a"}), 0},
      {"every line there", heap({"1 3 1 1", "a c #000000", "a", "a", "a"}), 3},
  };
  for (const auto& c : cases) {
    // Holds exactly the picture's lines and no null after them, so the converter has only the
    // span's length to tell it where to stop. The strings stay owned by the case.
    std::vector<const char*> pointers;
    pointers.reserve(c.lines.size());
    for (const auto& line : c.lines) pointers.push_back(line.get());
    EXPECT_EQ(ArgbPixmapFromXpm(pointers).height, c.height) << c.what;
  }
}

}  // namespace
