// The window's controls as a user meets them: the minutes box edited by pointer and keys,
// the restore strip pushed in while held, its hint after the collapsing click, and the
// focus that no hidden control keeps.
#include <functional>
#include <string>

#include "tests/ui/window_fixture.h"

namespace uitest {
namespace {

const std::string kWindowHint = "Click to hide the main window. ";

// Public, so the tables' steps can drive it.
class ControlsTest : public WindowTest {
 public:
  using WindowTest::ClickAt;
  using WindowTest::form;
  // The x where the box shows the boundary before character i (6 pixels a character here).
  int BoundaryX(std::size_t i) const {
    return form->Edit1.TextArea().left + 6 * static_cast<int>(i) - form->Edit1.ScrollX();
  }
  void OpenSettings() { ClickAt(at::kLeftButton); }
};

TEST_F(ControlsTest, AClickBeforeTheMinutesPutsTheCaretThere) {
  OpenSettings();
  ASSERT_TRUE(form->Edit1.Visible());
  ClickAt({BoundaryX(0), at::kEdit1.y});
  form->KeyChar('1');
  EXPECT_EQ(form->Edit1.Text(), "160");
  EXPECT_EQ(monitor::state.disconnectLimit, 160u * 60);

  // A double click selects the number; typing replaces it.
  ClickAt({BoundaryX(1) + 1, at::kEdit1.y});
  form->MouseDown(fw::MouseButton::Left, BoundaryX(1) + 1, at::kEdit1.y, /*doubleClick=*/true);
  form->MouseUp(fw::MouseButton::Left, BoundaryX(1) + 1, at::kEdit1.y);
  EXPECT_EQ(form->Edit1.SelText(), "160");
  form->KeyChar('5');
  EXPECT_EQ(form->Edit1.Text(), "5");
  EXPECT_EQ(monitor::state.disconnectLimit, 300u);
}

TEST_F(ControlsTest, TheRestoreStripIsPushedInOnlyWhileHeldOverIt) {
  ClickAt(at::kBackground);
  ASSERT_TRUE(Collapsed());
  Move(at::kRestoreStrip);
  Press(at::kRestoreStrip);
  EXPECT_TRUE(form->Button1.Pushed());
  Move({at::kRestoreStrip.x, 40});  // below the shrunken window
  EXPECT_FALSE(form->Button1.Pushed());
  Move({at::kRestoreStrip.x + 20, 10});
  EXPECT_TRUE(form->Button1.Pushed());
  Move({at::kRestoreStrip.x, 40});
  Release({at::kRestoreStrip.x, 40});
  EXPECT_TRUE(Collapsed()) << "released off the strip: no click";
  EXPECT_FALSE(form->Button1.Pushed());

  ClickAt(at::kRestoreStrip);
  EXPECT_FALSE(Collapsed());
  EXPECT_FALSE(form->Button1.Pushed());
}

TEST_F(ControlsTest, EitherCancelButtonIsPushedInOnlyWhileHeldOverIt) {
  for (fw::BitBtn* cancel : {&form->BitBtn1, &form->BitBtn2}) {
    SCOPED_TRACE(cancel->Name());
    form->ShowCountdownOverlay("Connection will end", "in 9 seconds.");
    cancel->SetVisible(true);
    Move(at::kCancel);
    Press(at::kCancel);
    EXPECT_TRUE(cancel->Pushed());
    Move(at::kOverlayBlack);
    EXPECT_FALSE(cancel->Pushed());
    Release(at::kOverlayBlack);
    EXPECT_TRUE(cancel->Visible()) << "released off it: no Cancel";
    EXPECT_TRUE(form->Shape1.Visible());
    EXPECT_FALSE(host.QuitWasRequested());
    cancel->SetVisible(false);
  }
}

TEST_F(ControlsTest, TheRestoreStripShowsItsHintOnceThePointerComesBack) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Move(at::kBackground);
    EXPECT_EQ(host.CurrentHint(), kWindowHint);
    ClickAt(at::kBackground);
    ASSERT_TRUE(Collapsed());
    EXPECT_EQ(host.CurrentHint(), "") << "the press took the hint away";
    // The window shrank from under the pointer: the window system reports it gone.
    form->MouseLeave();
    Move(at::kRestoreStrip);
    EXPECT_EQ(host.CurrentHint(), kWindowHint);
    ClickAt(at::kRestoreStrip);
    ASSERT_FALSE(Collapsed());
    EXPECT_EQ(host.CurrentHint(), "");
  }
}

TEST_F(ControlsTest, NoHiddenControlKeepsTheFocus) {
  struct Step {
    const char* what;
    std::function<void(ControlsTest&)> act;
    const char* focused;
  };
  auto overlay = [](ControlsTest& t) {
    t.form->ShowCountdownOverlay("Connection will end", "in 9 seconds.");
    t.form->BitBtn2.SetVisible(true);
  };
  const Step steps[] = {
      {"collapse", [](ControlsTest& t) { t.ClickAt(at::kBackground); }, "none"},
      {"restore by the strip", [](ControlsTest& t) { t.ClickAt(at::kRestoreStrip); }, "none"},
      {"collapse again", [](ControlsTest& t) { t.ClickAt(at::kBackground); }, "none"},
      {"restore again", [](ControlsTest& t) { t.ClickAt(at::kRestoreStrip); }, "none"},
      {"settings, a click on the minutes",
       [](ControlsTest& t) {
         t.OpenSettings();
         t.ClickAt(at::kEdit1);
       },
       "Edit1"},
      {"tab: past the hidden buttons, round to the first check box",
       [](ControlsTest& t) { t.form->KeyDown(fw::Key::Tab); }, "CheckBox1"},
      {"back to the status view", [](ControlsTest& t) { t.OpenSettings(); }, "none"},
      {"the overlay's Cancel clicked",
       [overlay](ControlsTest& t) {
         overlay(t);
         t.ClickAt(at::kCancel);
       },
       "none"},
      {"the overlay again", overlay, "none"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(*this);
    EXPECT_EQ(form->Focused() ? form->Focused()->Name() : std::string("none"), step.focused);
  }
}

}  // namespace
}  // namespace uitest
