// Pictures reach FLTK with their transparent colour written so that Xlib refuses it without
// asking the X server: only the "c" key's "None" changes, the rows stay the source's, and
// FLTK makes exactly the same pixels and transparency of the copy as of the source.
#include "framework/fltk/xpm_transparency.h"

#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/fltk/display.h"
#include "tests/framework/fltk/x_session.h"

namespace {

TEST(LocalTransparencyXpmTest, WritesOnlyTheColourKeysNoneAndKeepsTheRows) {
  struct Case {
    const char* header;
    const char* colour;
    const char* expected;  // nullptr: nothing to change, no copy made
  };
  const Case cases[] = {
      {"2 1 2 1", ". c None", ". c #None"},
      {"2 1 2 1", ". c none", ". c #none"},
      {"2 1 2 2", "ab c NONE", "ab c #NONE"},
      {"2 1 2 1", "x s mask c None", "x s mask c #None"},
      {"2 1 2 1", "c c None", "c c #None"},  // the pixel's character is no key
      {"2 1 2 1", ".\tc\tNone", ".\tc\t#None"},
      {"2 1 2 1", ". m None c #FFFFFF", nullptr},  // the monochrome key is not FLTK's
      {"2 1 2 1", ". c #000000", nullptr},
      {"2 1 2 1", ". c Nonesuch", nullptr},
      {"2 1 2 1", ". c", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    const char* source[] = {c.header, c.colour, "# c #FF0000", c.header[6] == '2' ? "ab#!" : ".#", nullptr};
    fw::fltk::LocalTransparencyXpm copy(source);
    if (!c.expected) {
      EXPECT_EQ(copy.Data(), nullptr);
      continue;
    }
    ASSERT_NE(copy.Data(), nullptr);
    EXPECT_EQ(copy.Data()[0], source[0]);
    EXPECT_STREQ(copy.Data()[1], c.expected);
    EXPECT_EQ(copy.Data()[2], source[2]) << "a colour without None is the source's own line";
    EXPECT_EQ(copy.Data()[3], source[3]) << "rows are the source's own";
  }
}

TEST(LocalTransparencyXpmTest, MakesNoCopyOfAPictureItCannotRead) {
  const char* noRow[] = {"2 2 1 1", ". c None", "..", nullptr};
  const char* badHeader[] = {"2 x 1 1", ". c None", "..", nullptr};
  const char* noColour[] = {"2 1 2 1", ". c None", nullptr};
  const char* const* pictures[] = {noRow, badHeader, noColour, nullptr};
  for (const char* const* picture : pictures) {
    fw::fltk::LocalTransparencyXpm copy(picture);
    EXPECT_EQ(copy.Data(), nullptr);
  }
}

TEST(LocalTransparencyXpmTest, FltkMakesTheSamePixelsOfTheCopy) {
  ASSERT_TRUE(fltk_test::XSession::Current() && fltk_test::XSession::Current()->Running());
  fw::fltk::OpenDisplay();
  const char* source[] = {"4 2 4 1",     ". c None", "r c #FF0000", "g c #00FF00",
                          "k c #000000", ".rg.",     "k..r",        nullptr};
  fw::fltk::LocalTransparencyXpm copy(source);
  ASSERT_NE(copy.Data(), nullptr);
  auto pixels = [](const char* const* data) {
    Fl_Pixmap pixmap(data);
    Fl_RGB_Image image(&pixmap);
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.data()[0]);
    return std::vector<unsigned char>(bytes, bytes + image.w() * image.h() * image.d());
  };
  const std::vector<unsigned char> fromSource = pixels(source);
  const std::vector<unsigned char> fromCopy = pixels(copy.Data());
  ASSERT_EQ(fromSource.size(), 4u * 2u * 4u) << "an image with an alpha channel";
  EXPECT_EQ(fromCopy, fromSource);
  EXPECT_EQ(fromSource[3], 0) << "the None pixel is transparent";
  EXPECT_EQ(fromSource[7], 255);
}

}  // namespace
