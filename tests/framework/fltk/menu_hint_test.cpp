// The pop-up menu (opened at the right release, corner at the pointer, over the whole
// window) and the hints shown as FLTK tooltips.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/keysym.h>

#include "tests/framework/fltk/fltk_fixture.h"
#include "tests/framework/fltk/script.h"

namespace fltk_test {
namespace {

class FltkMenuTest : public FltkTest {
 protected:
  static Fl_Window* Menu() {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (w->menu_window() && w->visible()) return w;
    return nullptr;
  }
  bool MenuShown() { return Menu() != nullptr; }
  // Where the X server shows the menu, once it is really mapped.
  bool MenuCorner(int& rootX, int& rootY) {
    Fl_Window* menu = Menu();
    return menu && driver->Viewable(fl_xid(menu)) && driver->Origin(fl_xid(menu), rootX, rootY);
  }
  bool Logged(const std::string& entry) const { return form->Count(entry) > 0; }
  int ItemClicks() const {
    int n = 0;
    for (const char* item : {"TopMost1", "Setup1", "About1", "Exit1"})
      n += form->Count(std::string(item) + ".click");
    return n;
  }
};

TEST_F(FltkMenuTest, OpensAtTheRightReleaseWithItsCornerAtThePointerAndTakesAnAccessKey) {
  int ox = 0, oy = 0;
  ASSERT_TRUE(driver->Origin(xid, ox, oy));
  MoveTo(100, 20);  // over the label
  Settle();
  driver->Press(3);
  ASSERT_TRUE(Until([&] { return Logged("Label.down(Right)"); }));
  Settle();
  EXPECT_FALSE(MenuShown()) << "the press alone opens nothing";

  int menuX = -1, menuY = -1;
  Script script;
  script.Then([&] { return MenuShown() && MenuCorner(menuX, menuY); }, [&] { driver->Key(XK_a); });
  script.Start();
  driver->Release(3);
  ASSERT_TRUE(Until([&] { return Logged("About1.click"); }));
  EXPECT_EQ(menuX, ox + 100);
  EXPECT_EQ(menuY, oy + 20);
  EXPECT_EQ(ItemClicks(), 1);
  EXPECT_FALSE(MenuShown());
}

TEST_F(FltkMenuTest, OpensOverEveryPartOfTheWindowAndEscChoosesNothing) {
  struct Case {
    const char* where;
    int x, y;
  };
  const Case cases[] = {{"background", TestForm::kBackgroundX, TestForm::kBackgroundY},
                        {"push button", 170, 20},
                        {"edit box", 150, 70},
                        {"check box", 20, 72},
                        {"panel's label", 100, 108}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    form->ClearLog();
    bool opened = false;
    Script script;
    script.Then([&] { return MenuShown(); },
                [&] {
                  opened = true;
                  driver->Key(XK_Escape);
                });
    script.Start();
    MoveTo(c.x, c.y);
    Settle();
    driver->Click(3);
    ASSERT_TRUE(Until([&] { return script.Finished() && !MenuShown(); }));
    Settle();
    EXPECT_TRUE(opened);
    EXPECT_EQ(ItemClicks(), 0);
    EXPECT_EQ(form->Count("Cancel.click"), 0) << "the Esc that closed the menu is not the form's";
  }
}

TEST_F(FltkMenuTest, ALeftClickOnAnItemChoosesIt) {
  int menuX = -1, menuY = -1;
  Script script;
  script.Then([&] { return MenuShown() && MenuCorner(menuX, menuY); },
              [&] {
                // The first item, "Top Most", is the menu's top row.
                driver->MoveTo(menuX + 12, menuY + 7);
                driver->Click(1);
              });
  script.Start();
  MoveTo(TestForm::kBackgroundX, TestForm::kBackgroundY);
  Settle();
  driver->Click(3);
  ASSERT_TRUE(Until([&] { return ItemClicks() > 0; }));
  EXPECT_EQ(form->Count("TopMost1.click"), 1);
  EXPECT_EQ(ItemClicks(), 1);
}

class FltkHintTest : public FltkTest {
 protected:
  void SetUp() override {
    FltkTest::SetUp();
    // No delay: the tooltip shows as soon as the hint changes.
    Fl_Tooltip::delay(0.0f);
  }
  void TearDown() override {
    Fl_Tooltip::delay(0.5f);
    FltkTest::TearDown();
  }
  static Fl_Window* TipWindow() {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (w->tooltip_window() && w->visible()) return w;
    return nullptr;
  }
  // The text of the tooltip FLTK shows, or "" when none is shown.
  static std::string Tooltip() {
    Fl_Window* w = TipWindow();
    return w && w->label() ? w->label() : "";
  }
  bool ShowsTip(const std::string& text) {
    // FLTK's own idea of the tooltip, and the X server's: the window is really mapped.
    return Until([&] { return Tooltip() == text && driver->Viewable(fl_xid(TipWindow())); }, 5.0);
  }
};

TEST_F(FltkHintTest, TooltipShowsTheHintOfTheElementUnderThePointer) {
  MoveTo(12, 20);
  EXPECT_TRUE(ShowsTip("Red hint"));
  MoveTo(30, 30);  // the blue picture has its hints off
  EXPECT_TRUE(ShowsTip("Window hint"));
  MoveTo(14, 22);
  EXPECT_TRUE(ShowsTip("Red hint"));
  MoveTo(TestForm::kBackgroundX, TestForm::kBackgroundY);
  EXPECT_TRUE(ShowsTip("Window hint"));
}

TEST_F(FltkHintTest, LeavingTheWindowHidesTheTipAndComingBackShowsItAgain) {
  MoveTo(12, 20);
  ASSERT_TRUE(ShowsTip("Red hint"));
  int ox = 0, oy = 0;
  driver->Origin(xid, ox, oy);
  driver->MoveTo(ox + 20, oy + 400);  // far below the window, over the bare root
  EXPECT_TRUE(Until([&] { return Tooltip().empty(); }));
  MoveTo(13, 21);
  EXPECT_TRUE(ShowsTip("Red hint"));
}

// A press takes the tip away while the pointer stays on the element; it comes back on the
// next element (even one with the same text) or after the pointer has left the window.
TEST_F(FltkHintTest, APressTakesTheTipAwayUntilThePointerLeavesTheElement) {
  struct Case {
    const char* what;
    int x, y;
    const char* tip;
    const char* click;
    bool leaveWindow;
    int backX, backY;
    const char* backTip;
  };
  const Case cases[] = {
      {"on to another hint", 12, 20, "Red hint", "Red.click", false, TestForm::kBackgroundX,
       TestForm::kBackgroundY, "Window hint"},
      {"out of the window and back", 12, 20, "Red hint", "Red.click", true, 13, 21, "Red hint"},
      // The blue picture has its hints off: it shows the window's hint too.
      {"on to another element with the same hint", TestForm::kBackgroundX, TestForm::kBackgroundY,
       "Window hint", "Form.click", false, 30, 30, "Window hint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MoveTo(c.x, c.y);
    ASSERT_TRUE(ShowsTip(c.tip));
    const int clicks = form->Count(c.click);
    driver->Click(1);
    ASSERT_TRUE(Until([&] { return form->Count(c.click) == clicks + 1; }));
    MoveTo(c.x + 2, c.y - 2);
    Settle();
    EXPECT_EQ(Tooltip(), "") << "still on the pressed element";
    if (c.leaveWindow) {
      int ox = 0, oy = 0;
      driver->Origin(xid, ox, oy);
      driver->MoveTo(ox + 20, oy + 400);
      Settle();
    }
    MoveTo(c.backX, c.backY);
    EXPECT_TRUE(ShowsTip(c.backTip));
  }
}

// The restore strip's case: the click that shrinks the window leaves the pointer below it,
// and the same element's hint shows when the pointer comes back.
TEST_F(FltkHintTest, AWindowThatShrankFromUnderThePointerShowsTheHintWhenItComesBack) {
  MoveTo(TestForm::kBackgroundX, TestForm::kBackgroundY);
  ASSERT_TRUE(ShowsTip("Window hint"));
  driver->Click(1);
  ASSERT_TRUE(Until([&] { return form->Count("Form.click") == 1; }));
  form->SetClientHeight(17);
  Settle();
  EXPECT_EQ(Tooltip(), "");
  MoveTo(250, 5);  // the background again, in what is left of the window
  EXPECT_TRUE(ShowsTip("Window hint"));
}

}  // namespace
}  // namespace fltk_test
