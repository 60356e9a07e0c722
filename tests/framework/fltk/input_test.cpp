// Pointer and key input through the FLTK host: dispatch to the topmost element, capture
// after a left press, double clicks, the keys the form handles, and the close box.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "tests/framework/fltk/fltk_fixture.h"

namespace fltk_test {
namespace {

class FltkInputTest : public FltkTest {
 protected:
  int Clicks() const {
    int n = 0;
    for (const std::string& e : form->log) n += e.ends_with(".click");
    return n;
  }
  bool Logged(const std::string& entry) const { return form->Count(entry) > 0; }
};

TEST_F(FltkInputTest, ClickGoesToTheTopmostElementUnderThePointer) {
  struct Case {
    int x, y;
    const char* expected;
  };
  const Case cases[] = {
      {30, 30, "Blue.click"},     // the later picture over the earlier one
      {12, 20, "Red.click"},      // where only the earlier one lies
      {9, 9, "Red.click"},        // a transparent pixel still belongs to the picture
      {205, 30, "Button.click"},  // a windowed control over a later picture
      {190, 40, "Green.click"},
      {100, 110, "Status.click"},  // a label inside a panel
      {TestForm::kBackgroundX, TestForm::kBackgroundY, "Form.click"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    form->ClearLog();
    ClickAt(c.x, c.y);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(form->Count(c.expected), 1);
  }
}

TEST_F(FltkInputTest, LeftPressHoldsThePointerToThePressedElementUntilRelease) {
  MoveTo(12, 20);
  Settle();
  form->ClearLog();
  driver->Press(1);
  ASSERT_TRUE(Until([&] { return Logged("Red.down(Left)"); }));
  MoveTo(100, 16);  // over the label
  ASSERT_TRUE(Until([&] { return Logged("Red.move"); }));
  driver->Release(1);
  ASSERT_TRUE(Until([&] { return Logged("Red.up(Left)"); }));
  Settle();
  EXPECT_FALSE(Logged("Label.move"));
  EXPECT_EQ(Clicks(), 0) << "released outside the pressed picture: no click anywhere";

  // Released, the pointer belongs to what lies under it again.
  MoveTo(104, 18);
  ASSERT_TRUE(Until([&] { return Logged("Label.move"); }));
}

TEST_F(FltkInputTest, SecondPressOfADoubleClickIsAClickOnlyOnButtons) {
  MoveTo(TestForm::kBackgroundX, TestForm::kBackgroundY);
  Settle();
  form->ClearLog();
  driver->Click(1);
  driver->Click(1);
  ASSERT_TRUE(Until([&] { return form->Count("Form.click") >= 1; }));
  Settle();
  EXPECT_EQ(form->Count("Form.click"), 1);

  MoveTo(170, 20);  // the push button
  Settle();
  form->ClearLog();
  driver->Click(1);
  driver->Click(1);
  ASSERT_TRUE(Until([&] { return form->Count("Button.click") == 2; }));
}

TEST_F(FltkInputTest, EscPressesTheShownCancelButtonAndNeverClosesTheWindow) {
  driver->Key(XK_Escape);
  ASSERT_TRUE(Until([&] { return form->Count("Cancel.click") == 1; }));

  form->cancel.SetVisible(false);
  Settle();
  driver->Key(XK_Escape);
  Settle();
  Settle();
  EXPECT_EQ(form->Count("Cancel.click"), 1);
  EXPECT_FALSE(app->Terminated());
  EXPECT_TRUE(driver->Viewable(xid));
}

TEST_F(FltkInputTest, TypingEditsTheFocusedEditBox) {
  ClickAt(150, 70);
  ASSERT_EQ(form->Focused(), &form->edit);
  driver->Key(XK_1);
  ASSERT_TRUE(Until([&] { return form->edit.Text() == "601"; }));
  driver->Key(XK_BackSpace);
  ASSERT_TRUE(Until([&] { return form->edit.Text() == "60"; }));
  driver->Key(XK_Home);
  driver->Key(XK_Delete);
  ASSERT_TRUE(Until([&] { return form->edit.Text() == "0"; }));
  driver->Key(XK_End);
  driver->Key(XK_5);
  driver->Key(XK_Left);
  driver->Key(XK_space);
  ASSERT_TRUE(Until([&] { return form->edit.Text() == "0 5"; }));
}

TEST_F(FltkInputTest, TabAndShiftTabMoveTheFocusAndSpaceTicksTheCheckBox) {
  ASSERT_EQ(form->Focused(), nullptr);
  driver->Key(XK_Tab);
  ASSERT_TRUE(Until([&] { return form->Focused() == &form->button; }));
  driver->Key(XK_Tab);
  ASSERT_TRUE(Until([&] { return form->Focused() == &form->check; }));
  driver->Key(XK_Tab, /*shift=*/true);
  ASSERT_TRUE(Until([&] { return form->Focused() == &form->button; }));
  driver->Key(XK_Tab);
  ASSERT_TRUE(Until([&] { return form->Focused() == &form->check; }));
  driver->Key(XK_space);
  ASSERT_TRUE(Until([&] { return form->check.Checked(); }));
}

TEST_F(FltkInputTest, CloseBoxTerminatesTheApplication) {
  driver->SendDeleteWindow(xid);
  EXPECT_TRUE(Until([&] { return app->Terminated(); }));
}

}  // namespace
}  // namespace fltk_test
