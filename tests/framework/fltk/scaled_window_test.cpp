// The test form on a host at scale 2: every pixel of the form a 2 x 2 square on the screen,
// pictures enlarged without smoothing, texts at twice their size, and input, hints, the
// pop-up menu and message boxes in step with it.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "framework/fltk/message_box_window.h"
#include "framework/timer.h"
#include "tests/framework/fltk/fltk_fixture.h"
#include "tests/framework/fltk/script.h"
#include "tests/framework/fltk/x_session.h"

namespace fltk_test {
namespace {

using fw::Color;

constexpr Color kRed{255, 0, 0}, kBlue{0, 0, 255};

class FltkScaledTest : public FltkTest {
 protected:
  fw::FltkHostOptions HostOptions() const override { return OptionsAtScale(2); }
  void SetUp() override {
    FltkTest::SetUp();
    ASSERT_EQ(scale, 2);
  }
  // The screen pixels of a rectangle of the form.
  std::vector<Color> Screen(const fw::Rect& r) {
    return driver->Pixels(xid, {r.left * scale, r.top * scale, r.width * scale, r.height * scale});
  }
  // How many screen pixels of the form's rectangle differ from what expected() gives for
  // the form's pixel they belong to.
  int Mismatches(const fw::Rect& r, const std::function<Color(int, int)>& expected) {
    const auto pixels = Screen(r);
    if (pixels.size() != static_cast<std::size_t>(r.width * r.height * scale * scale)) return -1;
    int wrong = 0;
    const int w = r.width * scale;
    for (int y = 0; y < r.height * scale; ++y)
      for (int x = 0; x < w; ++x)
        wrong += pixels[y * w + x] != expected(r.left + x / scale, r.top + y / scale);
    return wrong;
  }
  // The red picture (8, 8, transparent 4 x 4 corner) and the blue one over it (24, 24) on
  // the form's colour.
  Color Pictures(int x, int y, bool blueShown) const {
    if (blueShown && x >= 24 && y >= 24 && x < 56 && y < 56) return kBlue;
    if (x >= 8 && y >= 8 && x < 40 && y < 40 && !(x < 12 && y < 12)) return kRed;
    return form->GetColor();
  }
  int Clicks() const {
    int n = 0;
    for (const std::string& e : form->log) n += e.ends_with(".click");
    return n;
  }
  bool Logged(const std::string& entry) const { return form->Count(entry) > 0; }
  // A left click at a point of the screen window, not of the form.
  void ClickAtScreen(int x, int y) {
    driver->MoveToClient(xid, x, y);
    Settle();
    driver->Click(1);
    Until(
        [&] {
          return Clicks() > 0 || (!form->log.empty() && form->log.back().find(".up(") != std::string::npos);
        },
        2.0);
    Settle();
  }
};

TEST_F(FltkScaledTest, TheWindowIsTwiceTheFormAtTwiceItsPlaceAndFollowsItsHeight) {
  int w = 0, h = 0, ox = -1, oy = -1;
  ASSERT_TRUE(driver->Size(xid, w, h));
  EXPECT_EQ(w, TestForm::kWidth * 2);
  EXPECT_EQ(h, TestForm::kHeight * 2);
  ASSERT_TRUE(driver->Origin(xid, ox, oy));
  EXPECT_EQ(ox, TestForm::kLeft * 2);
  EXPECT_EQ(oy, TestForm::kTop * 2);
  const auto hints = driver->NormalHints(xid);
  ASSERT_TRUE(hints);
  EXPECT_EQ(hints->minWidth, w);
  EXPECT_EQ(hints->maxHeight, h);

  form->SetClientHeight(17);
  ASSERT_TRUE(Until([&] { return driver->Size(xid, w, h) && h == 34; }));
  EXPECT_EQ(w, TestForm::kWidth * 2);
  form->SetClientHeight(TestForm::kHeight);
  ASSERT_TRUE(Until([&] { return driver->Size(xid, w, h) && h == TestForm::kHeight * 2; }));
  ASSERT_TRUE(driver->Origin(xid, ox, oy));
  EXPECT_EQ(oy, TestForm::kTop * 2) << "the top edge stays";
  EXPECT_TRUE(Until([&] {
    return Mismatches({270, 120, 19, 18}, [](int, int) { return fw::clGray; }) == 0;
  })) << "what appears again is painted, to the last screen pixel";
}

TEST_F(FltkScaledTest, ScreenSizeAndCentringAreInTheFormsPixels) {
  EXPECT_EQ(host->ScreenWidth(), kScreenWidth / 2);
  EXPECT_EQ(host->ScreenHeight(), kScreenHeight / 2);
  form->SetPosition(fw::Position::poScreenCenter);
  int ox = -1, oy = -1;
  ASSERT_TRUE(Until([&] { return driver->Origin(xid, ox, oy) && ox != TestForm::kLeft * 2; }));
  // Placed on the form's pixels: the centre to within one of them.
  EXPECT_NEAR(ox, (kScreenWidth - TestForm::kWidth * 2) / 2, scale);
  EXPECT_NEAR(oy, (kScreenHeight - TestForm::kHeight * 2) / 2, scale);
  EXPECT_EQ(ox % scale, 0);
}

TEST_F(FltkScaledTest, PicturesAreEnlargedPixelByPixelWithoutSmoothing) {
  // Every screen pixel of both pictures and their surroundings, the transparent corner
  // showing the form through, the later picture over the earlier one.
  EXPECT_EQ(Mismatches({4, 4, 56, 56}, [&](int x, int y) { return Pictures(x, y, true); }), 0);
  form->SetColor(fw::clBlack);
  Settle();
  EXPECT_EQ(Mismatches({4, 4, 56, 56}, [&](int x, int y) { return Pictures(x, y, true); }), 0);
}

// States seen before come back from composed tiles, at a timer's tick or at FLTK's flush;
// the copy must cover the whole enlarged area.
TEST_F(FltkScaledTest, RepeatedStatesComeBackWholeAtTheScaledSize) {
  const fw::Rect area{4, 4, 56, 56};
  for (int round = 0; round < 3; ++round) {
    for (bool shown : {false, true}) {
      form->blue.SetVisible(shown);
      Settle();
      EXPECT_EQ(Mismatches(area, [&](int x, int y) { return Pictures(x, y, shown); }), 0)
          << "round " << round << (shown ? ", blue shown" : ", blue hidden");
    }
  }
  fw::Timer toggler(app->Timers(), "Toggler", 20, true);
  int ticks = 0, wrong = 0, checked = 0;
  toggler.OnTimer = [&] {
    if (ticks++ > 0) {
      XSync(fl_display, False);
      const bool shown = form->blue.Visible();
      wrong += Mismatches({24, 24, 32, 32}, [&](int x, int y) { return Pictures(x, y, shown); }) != 0;
      ++checked;
    }
    form->blue.SetVisible(!form->blue.Visible());
  };
  ASSERT_TRUE(Until([&] { return ticks >= 12; }));
  toggler.SetEnabled(false);
  EXPECT_GE(checked, 11);
  EXPECT_EQ(wrong, 0) << "ticks whose screen differed from the state";
}

TEST_F(FltkScaledTest, TextsAreDrawnAtTwiceTheirPixelSizeInTheirScaledBoxes) {
  // The label "Hg" in 19-pixel bold on white, 80 x 24: opaque over all of its screen pixels.
  const fw::Rect box{60, 8, 80, 24};
  const auto pixels = Screen(box);
  ASSERT_EQ(pixels.size(), 160u * 48u);
  for (int x = 0; x < 160; ++x) {
    EXPECT_EQ(pixels[x], fw::clWhite) << "top row, " << x;
    EXPECT_EQ(pixels[47 * 160 + x], fw::clWhite) << "bottom row, " << x;
  }
  for (int y = 0; y < 48; ++y) EXPECT_EQ(pixels[y * 160 + 159], fw::clWhite) << "right column, " << y;
  int top = 48, bottom = -1, left = 160, right = -1;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 160; ++x)
      if (const Color c = pixels[y * 160 + x]; c.r < 96 && c.g < 96 && c.b < 96)
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x),
        right = std::max(right, x);
  ASSERT_GE(bottom, top);
  // From the H's top to the g's descender: more rows than the whole unscaled label has.
  EXPECT_GT(bottom - top + 1, box.height);
  // As wide as the host measures it, in the form's pixels.
  const int measured = host->TextWidth(fw::Font{"MS Sans Serif", 19, true, fw::clBlack}, "Hg");
  EXPECT_NEAR(right - left + 1, measured * 2, 6);

  // The centred status text: as much room left of its ink as right of it, on the screen.
  const fw::Rect inner = form->panel.InnerRect();
  const auto status = Screen(inner);
  const int w = inner.width * 2;
  int first = w, last = -1;
  for (std::size_t i = 0; i < status.size(); ++i)
    if (status[i] == fw::clLime)
      first = std::min(first, static_cast<int>(i) % w), last = std::max(last, static_cast<int>(i) % w);
  ASSERT_GT(last, first);
  EXPECT_GT(last - first,
            2 * host->TextWidth(fw::Font{"MS Sans Serif", 19, true, fw::clLime}, "OFF LINE") - 8);
  EXPECT_NEAR(first, w - 1 - last, 4);
}

TEST_F(FltkScaledTest, ThePointerIsReportedInTheFormsPixels) {
  struct Case {
    int screenX, screenY;  // in the window
    const char* expected;
  };
  const Case cases[] = {
      // Far apart in turn: two presses near each other would make a double click.
      {47, 47, "Red.click"},  // form pixel 23, 23: just outside the blue picture
      {410, 60, "Button.click"},
      {48, 48, "Blue.click"},  // form pixel 24, 24: its first
      {380, 80, "Green.click"},
      {18, 18, "Red.click"},  // the red picture's transparent corner
      {200, 220, "Status.click"},
      {TestForm::kBackgroundX * 2 + 1, TestForm::kBackgroundY * 2 + 1, "Form.click"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    form->ClearLog();
    ClickAtScreen(c.screenX, c.screenY);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(form->Count(c.expected), 1);
  }

  // A press holds the pointer to the red picture; released at screen pixel 80 (form pixel
  // 40, just right of it), no click.
  driver->MoveToClient(xid, 40, 40);
  Settle();
  form->ClearLog();
  driver->Press(1);
  ASSERT_TRUE(Until([&] { return Logged("Red.down(Left)"); }));
  driver->MoveToClient(xid, 80, 30);
  ASSERT_TRUE(Until([&] { return Logged("Red.move"); }));
  driver->Release(1);
  ASSERT_TRUE(Until([&] { return Logged("Red.up(Left)"); }));
  Settle();
  EXPECT_EQ(Clicks(), 0);
  // ... and released at screen pixel 79, still the picture's last column, a click.
  driver->MoveToClient(xid, 20, 60);
  Settle();
  form->ClearLog();
  driver->Press(1);
  ASSERT_TRUE(Until([&] { return Logged("Red.down(Left)"); }));
  driver->MoveToClient(xid, 79, 30);
  Settle();
  driver->Release(1);
  ASSERT_TRUE(Until([&] { return Logged("Red.click"); }));
}

Fl_Window* FindWindow(const std::function<bool(Fl_Window*)>& which) {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->visible() && which(w)) return w;
  return nullptr;
}

TEST_F(FltkScaledTest, TheMenuOpensWithItsCornerAtThePointerAndItsTextScaled) {
  int ox = 0, oy = 0;
  ASSERT_TRUE(driver->Origin(xid, ox, oy));
  driver->MoveToClient(xid, 201, 41);  // form pixel 100, 20: the label
  Settle();
  int menuX = -1, menuY = -1, menuH = 0;
  Script script;
  script.Then(
      [&] {
        Fl_Window* menu = FindWindow([](Fl_Window* w) { return w->menu_window() != 0; });
        if (!menu || !driver->Viewable(fl_xid(menu)) || !driver->Origin(fl_xid(menu), menuX, menuY))
          return false;
        menuH = menu->h();
        return true;
      },
      [&] { driver->Key(XK_a); });
  script.Start();
  driver->Click(3);
  ASSERT_TRUE(Until([&] { return form->Count("About1.click") == 1; }));
  // The form asks for the menu at its pixel 100, 20, which is the screen pixel 200, 40.
  EXPECT_EQ(menuX, ox + 200);
  EXPECT_EQ(menuY, oy + 40);
  // Four items of 22-pixel text and two separators.
  EXPECT_GT(menuH, 4 * 22);
}

TEST_F(FltkScaledTest, HintsCoverTheElementsScaledAreaInTextOfTheScaledSize) {
  Fl_Tooltip::delay(0.0f);
  auto tip = [] { return FindWindow([](Fl_Window* w) { return w->tooltip_window() != 0; }); };
  auto shows = [&](const char* text) {
    return Until(
        [&] {
          Fl_Window* w = tip();
          return w && w->label() && std::string(w->label()) == text && driver->Viewable(fl_xid(w));
        },
        5.0);
  };
  MoveTo(12, 20);
  EXPECT_TRUE(shows("Red hint"));
  Fl_Window* w = tip();
  ASSERT_TRUE(w);
  EXPECT_GE(w->h(), 22) << "22-pixel text";
  driver->MoveToClient(xid, 47, 47);
  EXPECT_TRUE(shows("Red hint"));
  driver->MoveToClient(xid, 48, 48);  // the blue picture, whose hints are off
  EXPECT_TRUE(shows("Window hint"));
  Fl_Tooltip::delay(0.5f);
}

TEST_F(FltkScaledTest, MessageBoxesAreScaledLikeTheWindow) {
  // The same box at scale 1 and at scale 2, each measured while open and closed with Enter.
  auto measure = [&](int boxScale, int& bw, int& bh, int& buttonH) {
    fw::fltk::FltkMessageBoxes boxes;
    boxes.Attach(app.get());
    boxes.SetScale(boxScale);
    bool sent = false, done = false;
    fw::Timer opener(app->Timers(), "Opener", 30, true);
    fw::Timer looker(app->Timers(), "Looker", 50, true);
    opener.OnTimer = [&] {
      opener.SetEnabled(false);
      boxes.Show("Author: someone.\nhttp://example.org/\n ", "Quorvane v1.0",
                 fw::MB_OK | fw::MB_ICONINFORMATION);
      done = true;
    };
    looker.OnTimer = [&] {
      Fl_Window* box = FindWindow(
          [](Fl_Window* w) { return w->xclass() && std::string(w->xclass()) == fw::fltk::kMessageBoxClass; });
      if (sent || !box || !driver->Viewable(fl_xid(box))) return;
      bw = box->w(), bh = box->h(), buttonH = box->child(0)->h();
      driver->MoveToClient(fl_xid(box), 5, 5);
      driver->Focus(fl_xid(box));
      driver->Key(XK_Return);
      sent = true;
    };
    ASSERT_TRUE(Until([&] { return done; }));
  };
  int w1 = 0, h1 = 0, b1 = 0, w2 = 0, h2 = 0, b2 = 0;
  measure(1, w1, h1, b1);
  measure(2, w2, h2, b2);
  ASSERT_GT(w1, 0);
  EXPECT_EQ(b2, 2 * b1);
  // The text's lines measured at twice the size differ from twice the measure by a pixel
  // or so each.
  EXPECT_NEAR(h2, 2 * h1, 8);
  EXPECT_NEAR(w2, 2 * w1, 10);
}

}  // namespace
}  // namespace fltk_test
