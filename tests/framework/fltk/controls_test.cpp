// The controls on the real window, driven by synthetic input and read back as pixels: the
// edit box's caret, selections, scrolling and X selections shared with another program, a
// push button's pushed look, and the focus a hidden control gives up.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <functional>

#include "tests/framework/fltk/fltk_fixture.h"

namespace fltk_test {
namespace {

// Drives a real window from a separate X client and compares what the controls report with the
// pixels on the screen. Input reaches the form only when its loop runs, so the tests wait with
// Until, TextBecomes or Settle before they read a result. BoundaryX links text to screen: the same
// positions serve to aim the pointer and to choose the pixels to inspect. The edit box's change
// handler records each new text in a list, which shows how many changes an action made as well as
// where it ended.
constexpr fw::Color kHighlight{0, 0, 128};

// Public, so the tables' steps can drive it.
class FltkControlsTest : public FltkTest {
 public:
  using FltkTest::ClickAt;
  using FltkTest::driver;
  using FltkTest::MoveTo;
  using FltkTest::Settle;

  // The form exists only once the base class has set up, so the handler is attached after that
  // call.
  void SetUp() override {
    FltkTest::SetUp();
    form->edit.OnChange = [this] { changes.push_back(form->edit.Text()); };
  }
  // Where the box shows the boundary before character i.
  int BoundaryX(std::size_t i) {
    // Uses the text and scroll offset of this moment, so a position must be asked for again after
    // either changes. For "60" and i = 1 it is the area's left edge plus the width of "6", less
    // the scroll.
    const std::string& t = form->edit.Text();
    return form->edit.TextArea().left + host->TextWidth(form->edit.GetFont(), t.substr(0, i)) -
           form->edit.ScrollX();
  }
  int EditY() const { return form->edit.ScreenRect().top + form->edit.ScreenRect().height / 2; }
  void FocusEditAtEnd() {
    // Right() is one past the area, so this is its last column. Text that ends before it gets the
    // caret at its end.
    ClickAt(form->edit.TextArea().Right() - 1, EditY());
    ASSERT_EQ(form->Focused(), &form->edit);
    // Forgets the changes made while preparing, such as a SetText before this call, so a test
    // counts its own actions only.
    changes.clear();
  }
  long CountIn(const fw::Rect& r, fw::Color c) {
    const auto pixels = driver->Pixels(xid, r);
    return std::count(pixels.begin(), pixels.end(), c);
  }
  // Whether the caret's whole column shows at its place: 13 black pixels from the top.
  bool CaretShown() {
    const int x = BoundaryX(form->edit.Caret());
    const fw::Rect area = form->edit.TextArea();
    // A caret scrolled out of the area counts as not shown, and the column at Right() is already
    // outside.
    if (x < area.left || x >= area.Right()) return false;
    return CountIn({x, area.top, 1, 13}, fw::clBlack) == 13;
  }
  // Runs the loop until the text reads `text`, answering selection requests meanwhile.
  bool TextBecomes(const std::string& text) {
    return Until([&] {
      // The other program is played by this same thread. A paste waits for its answer, so the
      // request has to be served between rounds of the loop or the text would never arrive.
      driver->ServeSelection();
      return form->edit.Text() == text;
    });
  }

  std::vector<std::string> changes;
};

TEST_F(FltkControlsTest, AClickPutsTheCaretWhereItLands) {
  ClickAt(BoundaryX(0), EditY());
  driver->Key(XK_1);
  // The next click is aimed from the current text, so the first digit must have arrived. Boundary
  // 2 of "160" lies between 6 and 0, which makes the 5 give "1650".
  ASSERT_TRUE(TextBecomes("160"));
  ClickAt(BoundaryX(2), EditY());
  driver->Key(XK_5);
  ASSERT_TRUE(TextBecomes("1650"));
  EXPECT_EQ(changes, (std::vector<std::string>{"160", "1650"}));
}

TEST_F(FltkControlsTest, DraggingSelectsAndTheSelectionShowsLightOnDark) {
  form->edit.SetText("1234");
  Settle();
  const fw::Rect area = form->edit.TextArea();
  EXPECT_EQ(CountIn(area, kHighlight), 0);
  MoveTo(BoundaryX(1), EditY());
  Settle();
  driver->Press(1);
  MoveTo(BoundaryX(3), EditY() + 2);
  driver->Release(1);
  ASSERT_TRUE(Until([&] { return form->edit.SelText() == "23"; })) << form->edit.SelText();
  Settle();
  const fw::Rect selected{BoundaryX(1), area.top, BoundaryX(3) - BoundaryX(1), 13};
  // More than half, not all, since the digits cover part of the ground.
  EXPECT_GT(CountIn(selected, kHighlight), selected.width * 13 / 2) << "a dark ground under the selection";
  const auto pixels = driver->Pixels(xid, selected);
  // The highlight has no red, so asking for strong red keeps the ground out, while the loose limit
  // admits blended edges of the glyphs.
  EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](fw::Color c) { return c.r > 160 && c.b > 160; }),
            3)
      << "its text light";
  EXPECT_EQ(CountIn({area.left, area.top, BoundaryX(1) - area.left, 13}, kHighlight), 0);
  driver->Key(XK_9);
  // The typed 9 replaces the selected "23" between 1 and 4, and the list below shows that as a
  // single change.
  ASSERT_TRUE(TextBecomes("194"));
  Settle();
  EXPECT_EQ(CountIn(area, kHighlight), 0);
  EXPECT_EQ(changes, (std::vector<std::string>{"1234", "194"}));
}

TEST_F(FltkControlsTest, KeysSelect) {
  struct Case {
    const char* keys;
    std::function<void(XDriver&)> press;
    const char* selected;
  };
  const Case cases[] = {
      {"Shift+Left", [](XDriver& d) { d.Key(XK_Left, /*shift=*/true); }, "4"},
      {"Shift+Home", [](XDriver& d) { d.Key(XK_Home, true); }, "12 34"},
      {"Home, Shift+Right twice",
       [](XDriver& d) {
         d.Key(XK_Home);
         d.Key(XK_Right, true);
         d.Key(XK_Right, true);
       },
       "12"},
      {"Home, Shift+End",
       [](XDriver& d) {
         d.Key(XK_Home);
         d.Key(XK_End, true);
       },
       "12 34"},
      {"Ctrl+A", [](XDriver& d) { d.CtrlKey(XK_a); }, "12 34"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    form->edit.SetText("12 34");
    // After the first row the text is the same already, so this click is what must drop the last
    // selection and bring the caret back to the end.
    FocusEditAtEnd();
    c.press(*driver);
    EXPECT_TRUE(Until([&] { return form->edit.SelText() == c.selected; })) << form->edit.SelText();
    EXPECT_EQ(form->edit.Text(), "12 34") << "Ctrl+A types no 'a'";
  }
}

TEST_F(FltkControlsTest, ADoubleClickSelectsTheWord) {
  form->edit.SetText("12 34");
  Settle();
  // Boundary 3 follows "12 ", so two pixels further is inside the digit 3.
  MoveTo(BoundaryX(3) + 2, EditY());
  Settle();
  // Two bare clicks with no waiting between them, so that they fall close enough in time to count
  // as a double click. ClickAt would move and settle each time.
  driver->Click(1);
  driver->Click(1);
  EXPECT_TRUE(Until([&] { return form->edit.SelText() == "34"; })) << form->edit.SelText();
}

TEST_F(FltkControlsTest, CopyAndCutReachOtherProgramsAndPasteComesBack) {
  FocusEditAtEnd();
  driver->CtrlKey(XK_a);
  driver->CtrlKey(XK_c);
  Settle();
  for (const char* selection : {"CLIPBOARD", "PRIMARY"}) {
    SCOPED_TRACE(selection);
    driver->RequestSelection(selection);
    std::optional<std::string> text;
    // The answer comes from the form's own loop, so it is polled while that runs. No value means
    // not answered yet, which differs from an empty text.
    ASSERT_TRUE(Until([&] { return (text = driver->SelectionText()).has_value(); }));
    EXPECT_EQ(*text, "60");
  }
  driver->CtrlKey(XK_x);
  ASSERT_TRUE(TextBecomes(""));
  driver->CtrlKey(XK_v);
  ASSERT_TRUE(TextBecomes("60"));
  driver->CtrlKey(XK_v);
  ASSERT_TRUE(TextBecomes("6060"));
  EXPECT_EQ(changes, (std::vector<std::string>{"", "60", "6060"})) << "each cut or paste is one change";
}

TEST_F(FltkControlsTest, PastesWhatAnotherProgramSelectedOrCopied) {
  struct Case {
    const char* how;
    const char* selection;
    std::function<void(FltkControlsTest&)> paste;
  };
  const Case cases[] = {
      {"middle button: the primary selection, where the button goes down", "PRIMARY",
       [](FltkControlsTest& t) {
         t.MoveTo(t.BoundaryX(1), t.EditY());
         t.Settle();
         t.driver->Click(2);
       }},
      {"Ctrl+V: the clipboard, at the caret", "CLIPBOARD",
       [](FltkControlsTest& t) {
         t.ClickAt(t.BoundaryX(1), t.EditY());
         t.driver->CtrlKey(XK_v);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    form->edit.SetText("60");
    // Leaves the caret at the end, so a middle click that pasted at the caret and not at the
    // pointer would give the wrong text.
    FocusEditAtEnd();
    driver->OwnSelection(c.selection, "4\xC3\xA9");  // "4é" in UTF-8
    c.paste(*this);
    // The two UTF-8 bytes of é become the single byte E9, placed between 6 and 0. The literal is
    // split because the 0 would otherwise be read as part of the hex escape.
    ASSERT_TRUE(
        TextBecomes("64\xE9"
                    "0"));
    EXPECT_EQ(changes.size(), 1u);
  }
}

TEST_F(FltkControlsTest, ALongTextScrollsSoTheCaretStaysInView) {
  form->edit.SetText("");
  FocusEditAtEnd();
  const std::string digits = "12345678901234";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The digit keysyms are consecutive, so '7' gives XK_0 + 7.
    driver->Key(XK_0 + (digits[i] - '0'));
    ASSERT_TRUE(Until([&] { return form->edit.Text() == digits.substr(0, i + 1); }));
    Settle();
    EXPECT_TRUE(CaretShown()) << form->edit.Text();
  }
  EXPECT_GT(form->edit.ScrollX(), 0);
  driver->Key(XK_Home);
  ASSERT_TRUE(Until([&] { return form->edit.Caret() == 0; }));
  Settle();
  EXPECT_EQ(form->edit.ScrollX(), 0);
  EXPECT_TRUE(CaretShown());
}

// The look of the button's second ring from the top-left corner tells its state apart:
// face grey when normal, white when focused (the raised edge moves in by one), shadow grey
// when pushed in.
TEST_F(FltkControlsTest, AButtonLooksPushedInOnlyWhileHeldWithThePointerOverIt) {
  const fw::Rect r = form->button.ScreenRect();
  const int ringX = r.left + 1, ringY = r.top + 1;
  struct Step {
    const char* what;
    std::function<void()> act;
    fw::Color ring;
    // A running total since the form was shown, not the clicks of this step.
    int clicks;
  };
  // Each step continues from the pointer and button state of the one before, so the rows cannot be
  // reordered.
  const Step steps[] = {
      {"at rest", [] {}, fw::clBtnFace, 0},
      {"pressed",
       [&] {
         MoveTo(r.left + 10, r.top + 10);
         Settle();
         driver->Press(1);
       },
       fw::clBtnShadow, 0},
      {"dragged off", [&] { MoveTo(r.left + 10, r.Bottom() + 30); }, fw::clWhite, 0},
      {"dragged back", [&] { MoveTo(r.left + 20, r.top + 5); }, fw::clBtnShadow, 0},
      {"released over it", [&] { driver->Release(1); }, fw::clWhite, 1},
      {"pressed again", [&] { driver->Press(1); }, fw::clBtnShadow, 1},
      {"dragged off again", [&] { MoveTo(r.Right() + 40, r.top + 5); }, fw::clWhite, 1},
      {"released off it", [&] { driver->Release(1); }, fw::clWhite, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_TRUE(Until([&] {
      // Settling inside the condition means the input is handled before the click count is read,
      // even when the ring already has the expected colour, as in the last step.
      Settle();
      return PixelAt(ringX, ringY) == step.ring;
    })) << "ring "
        << int(PixelAt(ringX, ringY).value_or(fw::Color{}).r);
    EXPECT_EQ(form->Count("Button.click"), step.clicks);
  }
}

TEST_F(FltkControlsTest, AHiddenButtonGivesUpTheFocusAndComesBackUnfocused) {
  const fw::Rect r = form->button.ScreenRect();
  ClickAt(r.left + 10, r.top + 10);
  ASSERT_EQ(form->Focused(), &form->button);
  EXPECT_EQ(PixelAt(r.left, r.top), fw::clBlack) << "the focused button's outer line";
  form->button.SetVisible(false);
  // Read without running the loop, so the focus has to move within SetVisible itself.
  EXPECT_EQ(form->Focused(), &form->check) << "the next control in tab order";
  form->button.SetVisible(true);
  Settle();
  EXPECT_EQ(PixelAt(r.left, r.top), fw::clWhite) << "a plain raised edge";
  driver->Key(XK_space);
  ASSERT_TRUE(Until([&] { return form->check.Checked(); })) << "the keys go where the focus went";
  // The one click is the mouse click at the start; the space bar must not have added another.
  EXPECT_EQ(form->Count("Button.click"), 1);
}

}  // namespace
}  // namespace fltk_test
