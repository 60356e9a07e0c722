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

TEST_F(FltkHintTest, APressTakesTheTipAwayUntilTheNextHint) {
  MoveTo(12, 20);
  ASSERT_TRUE(ShowsTip("Red hint"));
  driver->Click(1);
  ASSERT_TRUE(Until([&] { return form->Count("Red.click") == 1; }));
  MoveTo(14, 22);
  Settle();
  EXPECT_EQ(Tooltip(), "");
  MoveTo(TestForm::kBackgroundX, TestForm::kBackgroundY);
  EXPECT_TRUE(ShowsTip("Window hint"));
}

TEST_F(FltkHintTest, AfterAPressTheTipComesBackOnceThePointerHasLeftAndReturned) {
  MoveTo(12, 20);
  ASSERT_TRUE(ShowsTip("Red hint"));
  driver->Click(1);
  ASSERT_TRUE(Until([&] { return form->Count("Red.click") == 1; }));
  MoveTo(14, 22);
  Settle();
  EXPECT_EQ(Tooltip(), "") << "still on the pressed element";
  int ox = 0, oy = 0;
  driver->Origin(xid, ox, oy);
  driver->MoveTo(ox + 20, oy + 400);  // out of the window
  Settle();
  MoveTo(13, 21);
  EXPECT_TRUE(ShowsTip("Red hint"));
}

TEST_F(FltkHintTest, AfterAPressTheNextElementShowsItsTipEvenWithTheSameText) {
  MoveTo(TestForm::kBackgroundX, TestForm::kBackgroundY);
  ASSERT_TRUE(ShowsTip("Window hint"));
  driver->Click(1);
  ASSERT_TRUE(Until([&] { return form->Count("Form.click") == 1; }));
  Settle();
  EXPECT_EQ(Tooltip(), "");
  MoveTo(30, 30);  // the blue picture has its hints off: the window's hint again
  EXPECT_TRUE(ShowsTip("Window hint"));
}

}  // namespace
}  // namespace fltk_test
