// Change events: an edit box's OnChange and a check box's OnClick run whether the user
// or the program makes the change, synchronously, nested inside the handler that made it.
#include "framework/windowed_controls.h"
#include "tests/framework/test_support.h"

namespace fwtest {
namespace {

class ChangeEvents : public HeadlessTest {
 protected:
  ChangeEvents() {
    CheckBox1.OnClick = [this] {
      trace.push_back(std::string("CheckBox1Click ") + (CheckBox1.Checked() ? "1 " : "0 ") + Edit1.Text());
    };
    Edit1.OnChange = [this] { trace.push_back("Edit1Change " + Edit1.Text()); };
    Show(form);
  }

  void Type(char c) { form.KeyChar(c); }
  void Press(fw::Key k) { form.KeyDown(k); }

  fw::Form form{app, "Form1", "Quorvane v1.0", {447, 0, 0, 0}, 289, 138};
  fw::CheckBox CheckBox1{form, "CheckBox1", {40, 92, 120, 17}, "Auto Disconnect"};
  fw::Edit Edit1{form, "Edit1", {165, 88, 41, 21}, "60"};
  fw::BitBtn BitBtn2{form, "BitBtn2", {200, 112, 73, 25}, "Cancel", nullptr, /*cancel=*/true};
};

TEST_F(ChangeEvents, EditChangeRunsForCodeAndForTyping) {
  Edit1.SetText("5");
  host.Click(form, MidX(Edit1.ScreenRect()), MidY(Edit1.ScreenRect()));  // focuses the box
  ASSERT_EQ(form.Focused(), &Edit1);
  Type('9');
  Press(fw::Key::Backspace);
  Press(fw::Key::Left);  // moves the caret only
  Type('\t');            // not a printable character: no change
  Press(fw::Key::Home);
  Type('1');
  Press(fw::Key::Delete);  // removes the "5" after the caret
  Press(fw::Key::Delete);  // at the end: nothing to remove
  EXPECT_EQ(trace,
            (Trace{"Edit1Change 5", "Edit1Change 59", "Edit1Change 5", "Edit1Change 15", "Edit1Change 1"}));
  EXPECT_EQ(Edit1.Text(), "1");
}

TEST_F(ChangeEvents, CheckBoxClickRunsForCodeAndForTheUser) {
  const fw::Rect r = CheckBox1.ScreenRect();
  CheckBox1.SetChecked(true);
  host.Click(form, MidX(r), MidY(r));
  Press(fw::Key::Space);                                       // the click focused it
  host.Click(form, MidX(r), MidY(r), fw::MouseButton::Right);  // no click, no change
  host.Click(form, MidX(r), MidY(r), fw::MouseButton::Middle);
  EXPECT_EQ(trace, (Trace{"CheckBox1Click 1 60", "CheckBox1Click 0 60", "CheckBox1Click 1 60"}));
  EXPECT_TRUE(CheckBox1.Checked());
}

// A handler that unticks a box and then rewrites the edit text, as a Cancel button
// resetting the settings does: each nested handler has run before the next step.
TEST_F(ChangeEvents, NestedHandlersRunBeforeTheNextStep) {
  CheckBox1.SetChecked(true);
  trace.clear();
  BitBtn2.OnClick = [this] {
    trace.push_back("BitBtn2Click begin");
    CheckBox1.SetChecked(false);
    trace.push_back("BitBtn2Click unticked");
    Edit1.SetText("0");
    trace.push_back("BitBtn2Click end");
  };
  host.Click(form, MidX(BitBtn2.ScreenRect()), MidY(BitBtn2.ScreenRect()));
  EXPECT_EQ(trace, (Trace{"BitBtn2Click begin", "CheckBox1Click 0 60", "BitBtn2Click unticked",
                          "Edit1Change 0", "BitBtn2Click end"}));

  // Run again (by Esc this time): the values are already there, so nothing nests.
  trace.clear();
  form.KeyDown(fw::Key::Escape);
  EXPECT_EQ(trace, (Trace{"BitBtn2Click begin", "BitBtn2Click unticked", "BitBtn2Click end"}));
}

}  // namespace
}  // namespace fwtest
