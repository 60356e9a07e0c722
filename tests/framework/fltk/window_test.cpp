// The main window as other X clients see it without a window manager: class, caption,
// icon name, size hints, icon, place on the screen, height changes and always-on-top.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/fltk/xpm_rgba.h"
#include "tests/framework/fltk/fltk_fixture.h"
#include "tests/framework/fltk/test_pictures.h"
#include "tests/framework/fltk/x_session.h"

namespace fltk_test {
namespace {

class FltkWindowTest : public FltkTest {
 protected:
  // Yields nullopt when the property is absent or has another type, so a comparison with a string
  // then fails instead of passing on leftover text.
  std::optional<std::string> Utf8(const char* property) {
    return driver->StringProperty(xid, property, "UTF8_STRING");
  }
  // Reads the state from the server on each call, so it can be polled through Until; a missing
  // property gives an empty list and counts as not on top.
  bool KeptOnTop() {
    const auto states = driver->AtomNames(xid, "_NET_WM_STATE");
    return std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE") != states.end();
  }
  // Compares the client area's origin in root coordinates. Without a window manager there is no
  // frame around it, so this is also the window's place.
  bool At(int x, int y) {
    int ox = -1, oy = -1;
    return driver->Origin(xid, ox, oy) && ox == x && oy == y;
  }
};

TEST_F(FltkWindowTest, ClassCaptionAndIconNameAreSetAndFollowChanges) {
  EXPECT_EQ(driver->WmClass(xid), (std::vector<std::string>{"TForm1", "TForm1"}));
  EXPECT_EQ(Utf8("_NET_WM_NAME"), "Quorvane v1.0");
  // Older clients read WM_NAME and newer ones _NET_WM_NAME, so both have to carry the caption.
  EXPECT_EQ(driver->StringProperty(xid, "WM_NAME", "STRING"), "Quorvane v1.0");
  EXPECT_EQ(Utf8("_NET_WM_ICON_NAME"), "Quorvane v1.0 ") << "the application title, trailing blank and all";

  // The two texts travel separately: the form's caption ends up in the window name, the
  // application's title in the icon name.
  form->SetCaption("Quorvane v1.0 - 00:00:01");
  app->SetTitle("00:00:01");
  Settle();
  EXPECT_EQ(Utf8("_NET_WM_NAME"), "Quorvane v1.0 - 00:00:01");
  EXPECT_EQ(Utf8("_NET_WM_ICON_NAME"), "00:00:01");
}

TEST_F(FltkWindowTest, FixedSizeMinimisableButNotMaximisable) {
  const auto hints = driver->NormalHints(xid);
  ASSERT_TRUE(hints);
  EXPECT_TRUE(hints->flags & PMinSize);
  EXPECT_TRUE(hints->flags & PMaxSize);
  EXPECT_TRUE(hints->flags & USPosition) << "placed by the program, not by the window manager";
  // A fixed size is expressed as equal minimum and maximum, so the same constant is expected on
  // both sides, here and for the height.
  EXPECT_EQ(hints->minWidth, TestForm::kWidth);
  EXPECT_EQ(hints->maxWidth, TestForm::kWidth);
  EXPECT_EQ(hints->minHeight, TestForm::kHeight);
  EXPECT_EQ(hints->maxHeight, TestForm::kHeight);
  // With static gravity a requested position refers to the client area itself, not to the corner
  // of a frame put around it.
  EXPECT_EQ(hints->gravity, StaticGravity);
  // Motif functions: "all but" resize and maximise, so minimise and close remain.
  const auto motif = driver->LongProperty(xid, "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS");
  // LongProperty returns an empty vector for a missing property, so the length is checked before
  // the flags in item 0 and the functions in item 1 are read.
  ASSERT_GE(motif.size(), 2u);
  EXPECT_TRUE(motif[0] & 1) << "functions given";
  EXPECT_EQ(motif[1], 1u | 2u | 16u);
}

TEST_F(FltkWindowTest, IconComesFromThePictureWithItsTransparency) {
  host->SetIcon(Icon());
  Settle();
  const auto icon = driver->LongProperty(xid, "_NET_WM_ICON", "CARDINAL");
  // The property holds width, height and then the pixels row by row: 2 + 32 * 32 = 1026 items.
  ASSERT_EQ(icon.size(), 2u + 32u * 32u);
  EXPECT_EQ(icon[0], 32u);
  EXPECT_EQ(icon[1], 32u);
  // Each item holds 32 bits of ARGB (Xlib hands them over in longs).
  EXPECT_EQ((icon[2] & 0xFFFFFFFFu) >> 24, 0u) << "the transparent border";
  // Index 2 + 32 + 1 skips the two size items, the whole first row and one pixel of the second,
  // which lands on (1, 1), just inside the border.
  EXPECT_EQ(icon[2 + 32 + 1] & 0xFFFFFFFFu, 0xFFFFFF00u) << "opaque yellow inside";
}

// The icon's own decoder: what it reads, and what it leaves to FLTK's slower conversion.
TEST(XpmToRgba, ReadsHexColoursAndNoneAndRefusesTheRest) {
  // The header reads width 2, height 1, two colours, two characters a pixel; the row "aab."
  // therefore splits into "aa" and "b.".
  static const char* const twoChars[] = {"2 1 2 2", "aa c #FF8000", "b. c None", "aab."};
  const auto picture = fw::fltk::XpmToRgba(twoChars);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(picture->height, 1);
  // Four bytes a pixel in the order red, green, blue, alpha: #FF8000 gives 255, 128, 0, 255 and
  // None gives four zeros.
  EXPECT_EQ(picture->pixels, (std::vector<unsigned char>{255, 128, 0, 255, 0, 0, 0, 0}));

  // One reason for refusal each: a colour name, twelve hex digits, a pixel with no colour entry, a
  // row of one character for width 2, and a header with two of its four numbers.
  static const char* const named[] = {"1 1 1 1", ". c red", "."};
  static const char* const longHex[] = {"1 1 1 1", ". c #FFFF00000000", "."};
  static const char* const unknownKey[] = {"1 1 1 1", ". c #000000", "x"};
  static const char* const shortRow[] = {"2 1 1 1", ". c #000000", "."};
  static const char* const badHeader[] = {"1 1", ". c #000000", "."};
  for (fw::fltk::XpmLines refused :
       std::initializer_list<fw::fltk::XpmLines>{named, longHex, unknownKey, shortRow, badHeader})
    EXPECT_FALSE(fw::fltk::XpmToRgba(refused)) << refused[0] << " / " << refused[1];
}

// Each line in a heap block of its own size and no null line after the last, so that a
// read past a string or past the array is a fault the address sanitizer reports.
class HeapXpm {
 public:
  HeapXpm(std::initializer_list<std::string_view> lines) {
    pointers_.reserve(lines.size());
    for (std::string_view line : lines) {
      // make_unique zero-fills the array, so the byte after the copied characters is the
      // terminator; "." takes a block of exactly two bytes.
      auto copy = std::make_unique<char[]>(line.size() + 1);
      std::memcpy(copy.get(), line.data(), line.size());
      // The raw pointer has to be taken before the next line moves the block away. It stays valid
      // afterwards, even when blocks_ grows, since the characters themselves do not move.
      pointers_.push_back(copy.get());
      blocks_.push_back(std::move(copy));
    }
  }
  // The strings belong to blocks_, so the lines may be used only while this object lives.
  fw::fltk::XpmLines Lines() const { return pointers_; }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<const char*> pointers_;
};

TEST(XpmToRgba, ReadsOnlyTheLinesAndCharactersThere) {
  // Lines fit when there are at least 1 + colours + rows of them. The header "1 3 1 1" needs 1 + 1
  // + 3 = 5 and finds 3; the pictures with a damaged colour line need 3 and have them.
  const struct {
    const char* what;
    bool linesFit;  // whether FLTK may be given the picture instead
    HeapXpm xpm;
  } refused[] = {
      {"more rows than lines", false, {"1 3 1 1", ". c #000000", "."}},
      {"more colours than lines", false, {"1 1 2000000000 1", ". c #000000", "."}},
      {"a colour cut after its first digit", true, {"1 1 1 1", ". c #F", "."}},
      {"a colour cut after its hash", true, {"1 1 1 1", ". c #", "."}},
      {"a colour line of the key alone", true, {"1 1 1 2", "a", "a."}},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(fw::fltk::XpmToRgba(c.xpm.Lines())) << c.what;
    EXPECT_EQ(fw::fltk::XpmLinesFit(c.xpm.Lines()), c.linesFit) << c.what;
  }
  const HeapXpm whole{"1 2 1 1", ". c #102030", ".", "."};
  const auto picture = fw::fltk::XpmToRgba(whole.Lines());
  ASSERT_TRUE(picture);
  // 0x10, 0x20 and 0x30 are 16, 32 and 48, followed by full alpha, once for each of the two rows.
  EXPECT_EQ(picture->pixels, (std::vector<unsigned char>{16, 32, 48, 255, 16, 32, 48, 255}));
  EXPECT_TRUE(fw::fltk::XpmLinesFit(whole.Lines()));
  // One line short: the header, one colour and two rows make four.
  EXPECT_FALSE(fw::fltk::XpmLinesFit(whole.Lines().first(3)));
}

TEST_F(FltkWindowTest, PlacedAsDesignedAndMovedWhenCentred) {
  EXPECT_TRUE(At(TestForm::kLeft, TestForm::kTop));
  form->SetPosition(fw::Position::poScreenCenter);
  // The move reaches the server some time after the call, so the place is polled rather than read
  // once.
  EXPECT_TRUE(Until(
      [&] { return At((kScreenWidth - TestForm::kWidth) / 2, (kScreenHeight - TestForm::kHeight) / 2); }));
}

TEST_F(FltkWindowTest, HeightChangesKeepTheTopEdgeAndRepaintWhatAppears) {
  int w = 0, h = 0;
  form->SetClientHeight(17);
  // The poll that succeeds also leaves the window's width in w, which is checked next.
  ASSERT_TRUE(Until([&] { return driver->Size(xid, w, h) && h == 17; }));
  EXPECT_EQ(w, TestForm::kWidth);
  EXPECT_TRUE(At(TestForm::kLeft, TestForm::kTop));

  form->SetClientHeight(TestForm::kHeight);
  ASSERT_TRUE(Until([&] { return driver->Size(xid, w, h) && h == TestForm::kHeight; }));
  EXPECT_TRUE(At(TestForm::kLeft, TestForm::kTop));
  // Growing back exposes an area the server has no contents for, so the background and the status
  // text must be drawn again.
  EXPECT_TRUE(Until([&] { return PixelAt(TestForm::kBackgroundX, TestForm::kBackgroundY) == fw::clGray; }));
  EXPECT_TRUE(Until([&] {
    const auto status = driver->Pixels(xid, form->panel.InnerRect());
    return std::count(status.begin(), status.end(), fw::clLime) > 20;
  })) << "the status text is back";
}

TEST_F(FltkWindowTest, AlwaysOnTopIsInTheWindowStateFromTheStart) {
  // Checked without polling: the state must be there as soon as the fixture has the window up.
  EXPECT_TRUE(KeptOnTop());
  form->SetFormStyle(fw::FormStyle::fsNormal);
  // There is no window manager to act on a request here, so the property on the window itself has
  // to change.
  EXPECT_TRUE(Until([&] { return !KeptOnTop(); }));
  form->SetFormStyle(fw::FormStyle::fsStayOnTop);
  EXPECT_TRUE(Until([&] { return KeptOnTop(); }));
}

}  // namespace
}  // namespace fltk_test
