// The one-line edit box: the caret placed by the pointer, selections made by pointer and
// keys, typing and deleting over them, the two X selections, sideways scrolling, and one
// change event for every change of the text.
#include <functional>

#include "framework/windowed_controls.h"
#include "tests/framework/test_support.h"

namespace fwtest {
namespace {

using fw::Key;
using fw::KeyMods;

// Drives an fw::Edit with mouse and key events sent to its form, then checks text, caret,
// selection, clipboard, scroll offset and painted pixels. The fixture turns character positions
// into window coordinates, and its OnChange handler adds a line to the trace for a change of the
// text. Most tests are tables whose rows set the text, focus the box, run their steps and compare
// the result. Setting the text can itself be traced, so it has to come before the trace is
// cleared.
constexpr KeyMods kShift{true, false};
// The members are Shift, then Ctrl; both are plain flags, so swapped values would still compile.
constexpr KeyMods kCtrl{false, true};
constexpr KeyMods kCtrlShift{true, true};

// Public, so the tables' steps can drive it.
class EditBox : public HeadlessTest {
 public:
  // The width check guards the factor 6 in BoundaryX: with another character width the pointer
  // tests would aim at the wrong characters.
  EditBox() {
    Edit1.OnChange = [this] { trace.push_back("change " + Edit1.Text()); };
    Show(form);
    // The headless host measures 6 pixels a character in the default font.
    EXPECT_EQ(host.TextWidth(Edit1.GetFont(), "12"), 12);
  }

  // The x of the boundary before character i, as the box shows it now.
  int BoundaryX(std::size_t i) const {
    // With 26 pixels scrolled off, boundary 5 lies at left + 30 - 26, 4 pixels into the area. For
    // text scrolled out of view the result lies outside the area.
    return Edit1.TextArea().left + 6 * static_cast<int>(i) - Edit1.ScrollX();
  }
  int MidY() const { return fwtest::MidY(Edit1.ScreenRect()); }
  // Leaves the button down so that a test can drag from here; the caller sends the MouseUp.
  void PressAt(int x, bool doubleClick = false, KeyMods mods = {}) {
    form.MouseMove(x, MidY());
    form.MouseDown(fw::MouseButton::Left, x, MidY(), doubleClick, mods);
  }
  void ClickAt(int x, bool doubleClick = false, KeyMods mods = {}) {
    PressAt(x, doubleClick, mods);
    form.MouseUp(fw::MouseButton::Left, x, MidY());
    host.PaintPending();
  }
  // Clicking behind the last character gives the box the focus, puts the caret at the end and
  // drops an earlier selection. The trace is cleared last, so it holds only what the steps under
  // test cause.
  void Focus() {
    ClickAt(BoundaryX(Edit1.Text().size()));
    trace.clear();
  }
  // Sends characters only, without the key presses a keyboard would send along with them.
  void Type(const std::string& s) {
    for (char c : s) form.KeyChar(c);
  }
  std::string Selected() const { return Edit1.SelText(); }
  // Whether the caret's pixel column lies inside the text area.
  bool CaretInView() const {
    const int x = BoundaryX(Edit1.Caret());
    // The right end is exclusive: in an area 35 pixels wide, offset 34 is the last one where the
    // caret shows.
    return x >= Edit1.TextArea().left && x < Edit1.TextArea().Right();
  }

  using HeadlessTest::host;
  fw::Form form{app, "Form1", "Quorvane v1.0", {447, 0, 0, 0}, 289, 138};
  // Serves as another place for the focus to go.
  fw::CheckBox CheckBox1{form, "CheckBox1", {40, 92, 120, 17}, "Auto Disconnect"};
  fw::Edit Edit1{form, "Edit1", {165, 88, 41, 21}, "60"};
};

TEST_F(EditBox, AClickPlacesTheCaretAtTheNearestBoundary) {
  struct Case {
    const char* where;
    // A function and not a number, because the coordinate depends on the text's scroll offset and
    // so has to be worked out after the row has set its text.
    std::function<int(const EditBox&)> x;
    const char* afterTyping1;
  };
  // A character is 6 pixels wide, so its middle decides: 2 pixels into the 0 puts the caret before
  // it and typing gives "610", while 4 pixels puts it behind and gives "601".
  const Case cases[] = {
      {"before the 6", [](const EditBox& t) { return t.BoundaryX(0); }, "160"},
      {"between 6 and 0", [](const EditBox& t) { return t.BoundaryX(1); }, "610"},
      {"left third of the 0", [](const EditBox& t) { return t.BoundaryX(1) + 2; }, "610"},
      {"right third of the 0", [](const EditBox& t) { return t.BoundaryX(1) + 4; }, "601"},
      {"left margin", [](const EditBox& t) { return t.Edit1.ScreenRect().left + 1; }, "160"},
      {"blank right of the text", [](const EditBox& t) { return t.BoundaryX(2) + 15; }, "601"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Edit1.SetText("60");
    trace.clear();
    ClickAt(c.x(*this));
    EXPECT_EQ(form.Focused(), &Edit1);
    EXPECT_EQ(Edit1.SelLength(), 0u);
    Type("1");
    EXPECT_EQ(Edit1.Text(), c.afterTyping1);
    EXPECT_EQ(trace, Trace{std::string("change ") + c.afterTyping1});
  }
}

TEST_F(EditBox, SelectionsByPointerAndKeys) {
  struct Case {
    const char* how;
    std::function<void(EditBox&)> act;
    const char* selected;
    std::size_t caret;
  };
  // Positions count boundaries in "12 34", from 0 to 5. A drag from 1 to 4 takes characters 1 to
  // 3, which is "2 3", and the caret ends where the pointer or key left it, so a selection made
  // leftwards has its caret at the start.
  const Case cases[] = {
      {"drag right",
       [](EditBox& t) {
         t.PressAt(t.BoundaryX(1));
         t.form.MouseMove(t.BoundaryX(4), t.MidY());
         t.form.MouseUp(fw::MouseButton::Left, t.BoundaryX(4), t.MidY());
       },
       "2 3", 4},
      {"drag left, out of the box",
       [](EditBox& t) {
         t.PressAt(t.BoundaryX(3));
         // The pointer leaves the box to the left and below with the button held. The box must go
         // on following it, and a position before the text counts as 0.
         t.form.MouseMove(t.Edit1.ScreenRect().left - 30, t.MidY() + 40);
         t.form.MouseUp(fw::MouseButton::Left, t.Edit1.ScreenRect().left - 30, t.MidY() + 40);
       },
       "12 ", 0},
      {"double click on a word",
       [](EditBox& t) {
         t.ClickAt(t.BoundaryX(4) + 2);
         // A double click arrives as a plain click followed by a press marked double, so both are
         // sent.
         t.ClickAt(t.BoundaryX(4) + 2, /*doubleClick=*/true);
       },
       "34", 5},
      {"double click on the blank",
       [](EditBox& t) {
         t.ClickAt(t.BoundaryX(2) + 4);
         // Four pixels into the blank the nearest boundary is 3, where "34" begins, yet the blank
         // is selected: the character under the pointer decides here, not the nearest boundary.
         t.ClickAt(t.BoundaryX(2) + 4, /*doubleClick=*/true);
       },
       " ", 3},
      {"shift click",
       [](EditBox& t) {
         t.ClickAt(t.BoundaryX(1));
         t.ClickAt(t.BoundaryX(5), false, kShift);
       },
       "2 34", 5},
      {"shift+left twice",
       [](EditBox& t) {
         t.form.KeyDown(Key::Left, kShift);
         t.form.KeyDown(Key::Left, kShift);
       },
       "34", 3},
      {"shift+home", [](EditBox& t) { t.form.KeyDown(Key::Home, kShift); }, "12 34", 0},
      {"shift+end after home",
       [](EditBox& t) {
         t.form.KeyDown(Key::Home);
         t.form.KeyDown(Key::Right);
         t.form.KeyDown(Key::End, kShift);
       },
       "2 34", 5},
      {"shift+right then shift+left back over the anchor",
       [](EditBox& t) {
         // Home and Right put the anchor at 1. The shifted keys then move the caret to 2, back to
         // 1, where nothing is selected, and on to 0, which selects the "1" on the other side of
         // the anchor.
         t.form.KeyDown(Key::Home);
         t.form.KeyDown(Key::Right);
         t.form.KeyDown(Key::Right, kShift);
         t.form.KeyDown(Key::Left, kShift);
         t.form.KeyDown(Key::Left, kShift);
       },
       "1", 0},
      {"ctrl+shift+left: a word", [](EditBox& t) { t.form.KeyDown(Key::Left, kCtrlShift); }, "34", 3},
      {"ctrl+a", [](EditBox& t) { t.form.KeyDown(Key::A, kCtrl); }, "12 34", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Edit1.SetText("12 34");
    // Emptied for each row, so that a match below comes from this row's selection and not from the
    // one before.
    host.primary.clear();
    Focus();
    c.act(*this);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(Edit1.Caret(), c.caret);
    EXPECT_EQ(host.primary, c.selected) << "a selection made is offered as the primary selection";
    EXPECT_EQ(Edit1.Text(), "12 34");
    EXPECT_EQ(trace, Trace{}) << "selecting changes no text";
  }
}

// Plain Left and Right go to the selection's own ends, 1 and 4, without a further step. Ctrl+Left
// goes from the caret at 4 to the start of its word at 3, and Ctrl+Right to the end of the text.
TEST_F(EditBox, CaretKeysWithoutShiftEndTheSelection) {
  struct Case {
    Key key;
    KeyMods mods;
    std::size_t caret;
  };
  // Each starts from "2 3" selected with the caret at its end (4).
  const Case cases[] = {
      {Key::Left, {}, 1}, {Key::Right, {}, 4},   {Key::Home, {}, 0},
      {Key::End, {}, 5},  {Key::Left, kCtrl, 3}, {Key::Right, kCtrl, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    Edit1.SetText("12 34");
    Focus();
    Edit1.Select(1, 4);
    form.KeyDown(c.key, c.mods);
    EXPECT_EQ(Edit1.SelLength(), 0u);
    EXPECT_EQ(Edit1.Caret(), c.caret);
  }
}

TEST_F(EditBox, EditingReplacesTheSelectionWithOneChangeEach) {
  struct Case {
    const char* what;
    std::function<void(EditBox&)> act;
    const char* text;
    std::size_t caret;
    const char* clipboard;  // afterwards; it held "old"
  };
  // Each starts from "12 34" with "2 3" selected.
  const Case cases[] = {
      {"typing", [](EditBox& t) { t.Type("9"); }, "194", 2, "old"},
      {"backspace", [](EditBox& t) { t.form.KeyDown(Key::Backspace); }, "14", 1, "old"},
      {"delete", [](EditBox& t) { t.form.KeyDown(Key::Delete); }, "14", 1, "old"},
      {"ctrl+x", [](EditBox& t) { t.form.KeyDown(Key::X, kCtrl); }, "14", 1, "2 3"},
      {"shift+delete", [](EditBox& t) { t.form.KeyDown(Key::Delete, kShift); }, "14", 1, "2 3"},
      {"ctrl+v", [](EditBox& t) { t.form.KeyDown(Key::V, kCtrl); }, "1old4", 4, "old"},
      {"shift+insert", [](EditBox& t) { t.form.KeyDown(Key::Insert, kShift); }, "1old4", 4, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edit1.SetText("12 34");
    host.clipboard = "old";
    Focus();
    Edit1.Select(1, 4);
    c.act(*this);
    EXPECT_EQ(Edit1.Text(), c.text);
    EXPECT_EQ(Edit1.Caret(), c.caret);
    EXPECT_EQ(Edit1.SelLength(), 0u);
    EXPECT_EQ(host.clipboard, c.clipboard);
    // The whole trace is compared, so removing the selection and inserting the new text must count
    // as one change: typing "9" may not report "change 14" before "change 194".
    EXPECT_EQ(trace, Trace{std::string("change ") + c.text});
  }
}

TEST_F(EditBox, CopyAndPasteWithoutASelection) {
  struct Case {
    const char* what;
    std::function<void(EditBox&)> act;
    const char* text;
    const char* clipboard;
    int changes;
  };
  // Each starts from "60" with the caret between the digits and "old" on the clipboard.
  const Case cases[] = {
      {"ctrl+c copies a selection only", [](EditBox& t) { t.form.KeyDown(Key::C, kCtrl); }, "60", "old", 0},
      {"ctrl+x cuts a selection only", [](EditBox& t) { t.form.KeyDown(Key::X, kCtrl); }, "60", "old", 0},
      {"ctrl+c of a selection",
       [](EditBox& t) {
         t.form.KeyDown(Key::A, kCtrl);
         t.form.KeyDown(Key::C, kCtrl);
       },
       "60", "60", 0},
      {"ctrl+insert of a selection",
       [](EditBox& t) {
         t.form.KeyDown(Key::Left, kShift);
         t.form.KeyDown(Key::Insert, kCtrl);
       },
       "60", "6", 0},
      {"ctrl+v inserts at the caret", [](EditBox& t) { t.form.KeyDown(Key::V, kCtrl); }, "6old0", "old", 1},
      {"a pasted text keeps its first line only",
       [](EditBox& t) {
         // The text ends at the line break and the tab is dropped, so "45" goes in between the
         // digits and gives "6450". The clipboard itself keeps its full text.
         t.host.clipboard = "4\t5\r\n6";
         t.form.KeyDown(Key::V, kCtrl);
       },
       "6450", "4\t5\r\n6", 1},
      {"nothing to paste",
       [](EditBox& t) {
         t.host.clipboard.clear();
         t.form.KeyDown(Key::V, kCtrl);
       },
       "60", "", 0},
      {"a, c, v and x alone are typed",
       [](EditBox& t) {
         // Without Ctrl the key press does nothing to the text; the character that follows inserts
         // the "v", which makes one change and not two.
         t.form.KeyDown(Key::V);
         t.form.KeyChar('v');
       },
       "6v0", "old", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edit1.SetText("60");
    host.clipboard = "old";
    Focus();
    // Moves the caret from 2 to 1, between the digits.
    form.KeyDown(Key::Left);
    c.act(*this);
    EXPECT_EQ(Edit1.Text(), c.text);
    EXPECT_EQ(host.clipboard, c.clipboard);
    EXPECT_EQ(static_cast<int>(trace.size()), c.changes);
  }
}

TEST_F(EditBox, MiddleButtonPastesThePrimarySelectionWhereItGoesDown) {
  Edit1.SetText("60");
  host.primary = "12";
  // Differs from the primary selection, so a paste from the wrong one would show in the text.
  host.clipboard = "old";
  ClickAt(BoundaryX(2));  // caret at the end, box focused
  trace.clear();
  // The caret stands at 2 but the press is at boundary 1, and the press decides: "12" goes in
  // there and the caret ends behind it, at 1 + 2 = 3.
  form.MouseDown(fw::MouseButton::Middle, BoundaryX(1), MidY(), false);
  form.MouseUp(fw::MouseButton::Middle, BoundaryX(1), MidY());
  EXPECT_EQ(Edit1.Text(), "6120");
  EXPECT_EQ(Edit1.Caret(), 3u);
  EXPECT_EQ(trace, Trace{"change 6120"});

  // Into a box without the focus: the press focuses it first.
  form.SetFocus(&CheckBox1);
  host.primary = "7";
  trace.clear();
  form.MouseDown(fw::MouseButton::Middle, BoundaryX(0), MidY(), false);
  EXPECT_EQ(form.Focused(), &Edit1);
  EXPECT_EQ(Edit1.Text(), "76120");
  EXPECT_EQ(trace, Trace{"change 76120"});
}

TEST_F(EditBox, APasteArrivingAfterTheBoxWasHiddenIsDropped) {
  Edit1.SetText("60");
  Focus();
  host.clipboard.clear();
  form.KeyDown(Key::V, kCtrl);  // nothing answers at once
  Edit1.SetVisible(false);
  // Delivers the text as a late answer to the Ctrl+V above, when the box that asked for it is no
  // longer visible.
  form.Paste("5");
  EXPECT_EQ(Edit1.Text(), "60");
  EXPECT_EQ(trace, Trace{});
}

TEST_F(EditBox, TheTextScrollsSidewaysToKeepTheCaretInView) {
  Edit1.SetText("");
  Focus();
  // The area is 35 pixels wide: the caret's column stays inside after every keystroke.
  const int visible = Edit1.TextArea().width;
  ASSERT_EQ(visible, 35);
  for (char c : std::string("1234567890")) {
    Type(std::string(1, c));
    EXPECT_TRUE(CaretInView()) << Edit1.Text();
  }
  // Ten characters put the caret at pixel 60, and the last column in view is 34, so 26 pixels have
  // to scroll off.
  EXPECT_EQ(Edit1.ScrollX(), 60 - 34) << "the end of the text just fits";
  form.KeyDown(Key::Home);
  EXPECT_EQ(Edit1.ScrollX(), 0);
  EXPECT_TRUE(CaretInView());
  for (int i = 0; i < 7; ++i) form.KeyDown(Key::Right);
  // The caret is at 7 * 6 = 42, and the text moves only as far as needed to bring it to column 34,
  // which is 8 pixels.
  EXPECT_EQ(Edit1.ScrollX(), 42 - 34);
  form.KeyDown(Key::End);
  for (int i = 0; i < 10; ++i) {
    form.KeyDown(Key::Backspace);
    EXPECT_TRUE(CaretInView());
    // Deleting from the end scrolls back as far as the text allows: no blank opens at the right.
    EXPECT_EQ(Edit1.ScrollX(), std::max(0, 6 * static_cast<int>(Edit1.Text().size()) - 34));
  }
  EXPECT_EQ(trace.size(), 20u) << "one change for every character typed or deleted";

  // A click at the right edge of a scrolled box lands on the character shown there.
  Edit1.SetText("1234567890");
  // Text set by the program is scrolled to its end as well, just as typed text is.
  ASSERT_EQ(Edit1.ScrollX(), 26);
  ClickAt(Edit1.TextArea().left);
  // Four whole characters take 24 of the 26 pixels. The click thus falls 2 pixels into the fifth,
  // less than half its width, and goes to the boundary before it.
  EXPECT_EQ(Edit1.Caret(), 4u) << "26 pixels scrolled: the left edge lies 2 pixels into the 5th character";
}

TEST_F(EditBox, TheSelectionShowsWhileTheBoxHasTheFocus) {
  Edit1.SetText("12 34");
  Focus();
  Edit1.Select(1, 4);
  // The screen shows a change only after painting, so this has to come before each look at the
  // pixels.
  host.PaintPending();
  const int y = Edit1.TextArea().top + 2;
  const fw::Color navy{0, 0, 128};
  // Three pixels in is the middle of a character. Character 2 lies within the selection from 1 to
  // 4, while 0 and 4 lie just outside it.
  EXPECT_EQ(host.Screen().FillAt(BoundaryX(2) + 3, y), navy);
  EXPECT_EQ(host.Screen().FillAt(BoundaryX(0) + 3, y), fw::clWhite);
  EXPECT_EQ(host.Screen().FillAt(BoundaryX(4) + 3, y), fw::clWhite);
  const fw::Rect area = Edit1.TextArea();
  // The selected part is drawn as a text of its own, three characters or 18 pixels wide; without
  // the focus the whole line is drawn as one text again.
  EXPECT_EQ(host.Screen().TextsIn({BoundaryX(1), area.top, 18, area.height}), Trace{"2 3"});

  form.SetFocus(&CheckBox1);
  host.PaintPending();
  EXPECT_EQ(host.Screen().FillAt(BoundaryX(2) + 3, y), fw::clWhite) << "hidden while the focus is elsewhere";
  EXPECT_EQ(host.Screen().TextsIn(area), Trace{"12 34"});
  EXPECT_EQ(Edit1.SelText(), "2 3") << "and kept for when it comes back";
}

}  // namespace
}  // namespace fwtest
