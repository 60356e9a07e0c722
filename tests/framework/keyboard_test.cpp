// Keyboard: Esc presses the shown Cancel button, Tab walks the showing focusable
// controls in creation order, and other keys go to the focused control only.
#include <functional>

#include "framework/graphic_controls.h"
#include "framework/panel.h"
#include "framework/windowed_controls.h"
#include "tests/framework/test_support.h"

namespace fwtest {
namespace {

// A headless form whose buttons and first check box append their name and "Click" to trace, so a
// test can compare the exact order of presses. Button1 and BitBtn1 start hidden. BitBtn1 and
// BitBtn2 are both Cancel buttons on the same rectangle, and the tests pick one by visibility.
class Keyboard : public HeadlessTest {
 protected:
  Keyboard() {
    Button1.SetVisible(false);
    BitBtn1.SetVisible(false);
    for (fw::Control* c : {static_cast<fw::Control*>(&Button1), static_cast<fw::Control*>(&CheckBox1),
                           static_cast<fw::Control*>(&BitBtn1), static_cast<fw::Control*>(&BitBtn2),
                           static_cast<fw::Control*>(&BitBtn3)}) {
      // Each handler keeps its own copy of the name, since the loop variable c is gone by the time
      // a click arrives.
      const std::string n = c->Name();
      c->OnClick = [this, n] { trace.push_back(n + "Click"); };
    }
    Show(form);
  }

  std::string FocusedName() const { return form.Focused() ? form.Focused()->Name() : "none"; }
  // Presses Tab (or Shift+Tab) n times and lists where the focus went.
  Trace Walk(fw::Key key, int n) {
    // Focus is recorded after each key, so the starting control is not in the list.
    Trace where;
    for (int i = 0; i < n; ++i) {
      form.KeyDown(key);
      where.push_back(FocusedName());
    }
    return where;
  }

  fw::Font font;
  fw::Form form{app, "Form1", "Quorvane v1.0", {447, 0, 0, 0}, 289, 138};
  // Members are constructed in declaration order, and that is the creation order the Tab tests
  // expect. Moving one of these lines changes the expected walks; the form has to stay above them
  // because each control is built on it.
  fw::Button Button1{form, "Button1", {0, 0, 289, 17}, "restore"};
  fw::Label Label1{form, nullptr, "Label1", {32, 8, 28, 24}, "TX", font, false};
  fw::Panel Panel1{form, "Panel1", {48, 94, 193, 28}, fw::clGray};
  fw::CheckBox CheckBox1{form, "CheckBox1", {40, 20, 120, 17}, "Auto Disconnect"};
  fw::CheckBox CheckBox2{form, "CheckBox2", {40, 40, 120, 17}, "Auto Shutdown"};
  fw::Edit Edit1{form, "Edit1", {165, 20, 41, 21}, "60"};
  fw::BitBtn BitBtn1{form, "BitBtn1", {200, 96, 73, 25}, "Cancel", nullptr, /*cancel=*/true};
  fw::BitBtn BitBtn2{form, "BitBtn2", {200, 96, 73, 25}, "Cancel", nullptr, /*cancel=*/true};
  fw::BitBtn BitBtn3{form, "BitBtn3", {120, 60, 73, 25}, "Other", nullptr, /*cancel=*/false};
};

TEST_F(Keyboard, EscPressesTheShownCancelButtonOnly) {
  // Edit1 spans 165 to 205 across and 20 to 40 down, so this point falls inside it.
  host.Click(form, 185, 30);  // focus in the edit box: Esc is not typed into it
  form.KeyDown(fw::Key::Escape);
  EXPECT_EQ(trace, Trace{"BitBtn2Click"});
  EXPECT_EQ(Edit1.Text(), "60");

  // Swapping the two Cancel buttons shows that visibility decides which one Esc presses, not
  // creation order: BitBtn1 was created first but was skipped above while hidden.
  BitBtn2.SetVisible(false);
  BitBtn1.SetVisible(true);
  trace.clear();
  form.KeyDown(fw::Key::Escape);
  EXPECT_EQ(trace, Trace{"BitBtn1Click"});

  BitBtn1.SetVisible(false);
  trace.clear();
  form.KeyDown(fw::Key::Escape);
  EXPECT_EQ(trace, Trace{});  // the shown non-Cancel button is never pressed by Esc
}

TEST_F(Keyboard, TabMovesTheFocusInCreationOrderAmongShowingControls) {
  // Five controls are showing, so the sixth Tab comes round to CheckBox1 again. Label1 and Panel1
  // never appear in the walk.
  EXPECT_EQ(Walk(fw::Key::Tab, 6),
            (Trace{"CheckBox1", "CheckBox2", "Edit1", "BitBtn2", "BitBtn3", "CheckBox1"}));
  // Going back from CheckBox1 wraps to the last control, BitBtn3, and then steps to BitBtn2.
  EXPECT_EQ(Walk(fw::Key::ShiftTab, 2), (Trace{"BitBtn3", "BitBtn2"}));

  CheckBox2.SetVisible(false);
  Button1.SetVisible(true);
  // Starting from the last control makes the first Tab wrap to Button1, which now shows and was
  // created first; the hidden CheckBox2 is passed over.
  form.SetFocus(&BitBtn3);
  EXPECT_EQ(Walk(fw::Key::Tab, 4), (Trace{"Button1", "CheckBox1", "Edit1", "BitBtn2"}));
}

TEST_F(Keyboard, KeysGoToTheFocusedShowingControl) {
  form.SetFocus(&CheckBox1);
  form.KeyDown(fw::Key::Space);
  EXPECT_TRUE(CheckBox1.Checked());
  form.SetFocus(&BitBtn3);
  form.KeyDown(fw::Key::Enter);
  form.KeyDown(fw::Key::Space);
  form.KeyChar('x');
  // Space on the check box counts as a click too, Enter and Space each press the button, and the
  // character adds nothing.
  EXPECT_EQ(trace, (Trace{"CheckBox1Click", "BitBtn3Click", "BitBtn3Click"}));

  form.SetFocus(&Edit1);
  form.KeyChar('5');
  EXPECT_EQ(Edit1.Text(), "605");
  Edit1.SetVisible(false);  // a hidden control takes no keys
  form.KeyChar('6');
  form.KeyDown(fw::Key::Backspace);
  EXPECT_EQ(Edit1.Text(), "605");
}

// A control that is hidden or disabled gives the focus to the next one in tab order that
// can take it, round the end, or to none.
TEST_F(Keyboard, AHiddenOrDisabledControlHandsTheFocusOn) {
  struct Case {
    const char* what;
    fw::Control* focused;
    std::function<void()> withdraw;
    std::string next;
  };
  // The cases share one form and run in order. Each withdraw changes real controls, and next names
  // where the focus must be afterwards, which is the same control when another one was withdrawn.
  const Case cases[] = {
      {"check box hidden", &CheckBox1, [&] { CheckBox1.SetVisible(false); }, "CheckBox2"},
      {"edit box hidden, past a hidden button", &Edit1, [&] { Edit1.SetVisible(false); }, "BitBtn2"},
      {"last one hidden: round the end", &BitBtn3, [&] { BitBtn3.SetVisible(false); }, "CheckBox1"},
      {"check box disabled", &CheckBox2, [&] { CheckBox2.SetEnabled(false); }, "Edit1"},
      {"another control hidden", &Edit1, [&] { CheckBox1.SetVisible(false); }, "Edit1"},
      {"nothing left to take it", &Edit1,
       [&] {
         // The others are hidden while Edit1 keeps the focus, so disabling it afterwards leaves no
         // candidate anywhere in the order.
         for (fw::Control* c : form.Controls())
           if (c != &Edit1) c->SetVisible(false);
         Edit1.SetEnabled(false);
       },
       "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes what the previous case withdrew. Button1 and BitBtn1 are left out and stay hidden,
    // which is why the focus goes from Edit1 past BitBtn1 to BitBtn2.
    for (fw::Control* each : {static_cast<fw::Control*>(&CheckBox1), static_cast<fw::Control*>(&CheckBox2),
                              static_cast<fw::Control*>(&Edit1), static_cast<fw::Control*>(&BitBtn2),
                              static_cast<fw::Control*>(&BitBtn3)}) {
      each->SetVisible(true);
      each->SetEnabled(true);
    }
    // Has to follow the reset, because the control may have been withdrawn by an earlier case:
    // Edit1 is hidden in the second and focused again in the fifth.
    form.SetFocus(c.focused);
    c.withdraw();
    EXPECT_EQ(FocusedName(), c.next);
  }
}

TEST_F(Keyboard, ADisabledControlTakesNeitherFocusNorKeys) {
  Edit1.SetEnabled(false);
  // The four steps pass over Edit1 and end on BitBtn3, the control the click below must leave
  // focused.
  EXPECT_EQ(Walk(fw::Key::Tab, 4), (Trace{"CheckBox1", "CheckBox2", "BitBtn2", "BitBtn3"}));
  host.Click(form, 185, 30);
  EXPECT_EQ(FocusedName(), "BitBtn3") << "a click on it leaves the focus where it was";
  // Even an explicit request for the focus must not let the character or the Backspace reach the
  // disabled box, so its text stays "60".
  form.SetFocus(&Edit1);
  form.KeyChar('5');
  form.KeyDown(fw::Key::Backspace);
  EXPECT_EQ(Edit1.Text(), "60");
}

}  // namespace
}  // namespace fwtest
