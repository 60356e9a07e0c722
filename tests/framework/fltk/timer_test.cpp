// The host's timers against real blocking: ticks missed during a blocked handler merge into
// one, timers keep firing under our message box, and a repaint forced before a block is
// on the screen while the thread is blocked.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "framework/fltk/message_box_window.h"
#include "framework/timer.h"
#include "tests/framework/fltk/fltk_fixture.h"

namespace fltk_test {
namespace {

using FltkTimerTest = FltkTest;

TEST_F(FltkTimerTest, TicksMissedWhileAHandlerBlocksMergeIntoOne) {
  fw::Timer fast(app->Timers(), "Fast", 70, true);
  fw::Timer blocker(app->Timers(), "Blocker", 100, true);
  int fastTicks = 0, ticksAtBlockEnd = -1, ticksAtMarker = -1;
  fast.OnTimer = [&] { ++fastTicks; };
  blocker.OnTimer = [&] {
    blocker.SetEnabled(false);
    // A pointer movement queued during the block marks its end: once the block is over the
    // loop takes it right after the timeouts that are due, before any later one.
    driver->MoveToClient(xid, TestForm::kBackgroundX, TestForm::kBackgroundY - 4);
    host->Sleep(500);  // about seven periods of the fast timer
    ticksAtBlockEnd = fastTicks;
  };
  form->OnMouseMove = [&](int, int) {
    if (ticksAtBlockEnd >= 0 && ticksAtMarker < 0) ticksAtMarker = fastTicks;
  };
  ASSERT_TRUE(Until([&] { return ticksAtMarker >= 0 && fastTicks >= ticksAtMarker + 2; }));
  EXPECT_LE(ticksAtMarker - ticksAtBlockEnd, 1) << "the missed ticks came in a burst";
}

// The message box window FLTK shows, if one is open.
Fl_Window* OpenBox() {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->xclass() && std::string(w->xclass()) == fw::fltk::kMessageBoxClass && w->visible()) return w;
  return nullptr;
}

TEST_F(FltkTimerTest, TimersKeepFiringWhileOurMessageBoxIsOpenAndEnterClosesIt) {
  fw::Timer opener(app->Timers(), "Opener", 50, true);
  fw::Timer counter(app->Timers(), "Counter", 70, true);
  int ticks = 0, ticksWhenOpened = -1, ticksWhenClosed = -1;
  bool enterSent = false;
  int inkSpan = -1;
  std::vector<std::string> boxClass;
  std::optional<std::string> boxTitle, transientFor;
  opener.OnTimer = [&] {
    opener.SetEnabled(false);
    ticksWhenOpened = ticks;
    host->Boxes().Show("First line\nmail@example.org 100%s\n ", "Quorvane v1.0",
                       fw::MB_OK | fw::MB_ICONINFORMATION);
    ticksWhenClosed = ticks;
  };
  counter.OnTimer = [&] {
    ++ticks;
    Fl_Window* box = OpenBox();
    if (!box || enterSent || ticks - ticksWhenOpened < 3 || !driver->Viewable(fl_xid(box))) return;
    const XWindow w = fl_xid(box);
    // The text is drawn as it is: the widest line, with its '@' and "%s", spans the ink
    // between the first and the last dark pixel above the OK button (small text is
    // antialiased, so few pixels are fully black).
    const int textBottom = box->child(0)->y();
    const auto pixels = driver->Pixels(w, {0, 0, box->w(), textBottom});
    int first = box->w(), last = -1;
    for (int y = 0; y < textBottom; ++y)
      for (int x = 0; x < box->w(); ++x)
        if (const fw::Color c = pixels[y * box->w() + x]; c.r < 96 && c.g < 96 && c.b < 96)
          first = std::min(first, x), last = std::max(last, x);
    inkSpan = last - first + 1;
    boxClass = driver->WmClass(w);
    boxTitle = driver->StringProperty(w, "_NET_WM_NAME", "UTF8_STRING");
    transientFor = driver->StringProperty(w, "WM_TRANSIENT_FOR", "WINDOW");
    driver->MoveToClient(w, 5, 5);
    driver->Focus(w);
    driver->Key(XK_Return);
    enterSent = true;
  };
  ASSERT_TRUE(Until([&] { return ticksWhenClosed >= 0; }));
  EXPECT_GE(ticksWhenClosed - ticksWhenOpened, 3) << "ticks counted while the box was open";
  EXPECT_GE(inkSpan, host->TextWidth(fw::Font{}, "mail@example.org 100%s") - 3);
  EXPECT_EQ(boxClass, (std::vector<std::string>{"QuorvaneMessage", "QuorvaneMessage"}));
  EXPECT_EQ(boxTitle, "Quorvane v1.0");
  EXPECT_FALSE(transientFor) << "the box belongs to no window";
  EXPECT_EQ(OpenBox(), nullptr);
}

TEST_F(FltkTimerTest, AQuitRequestEndsAnOpenMessageBox) {
  fw::Timer opener(app->Timers(), "Opener", 50, true);
  fw::Timer quitter(app->Timers(), "Quitter", 70, false);
  bool returned = false;
  opener.OnTimer = [&] {
    opener.SetEnabled(false);
    quitter.SetEnabled(true);
    host->Boxes().Show("text", "caption", fw::MB_OK | fw::MB_ICONERROR);
    returned = true;
  };
  quitter.OnTimer = [&] {
    if (OpenBox()) app->Terminate();
  };
  ASSERT_TRUE(Until([&] { return returned; }));
  EXPECT_TRUE(app->Terminated());
  EXPECT_EQ(OpenBox(), nullptr);
}

// Whether black text shows in the label while a handler blocks, watched from a second
// thread on a connection of its own.
bool TextVisibleDuringBlock(fw::FltkHost& host, TestForm& form, XWindow xid, bool update) {
  std::atomic<bool> blocking{false}, finished{false}, seen{false};
  std::thread watcher([&] {
    XDriver own;
    while (!finished) {
      if (!blocking) {
        std::this_thread::yield();
        continue;
      }
      const auto pixels = own.Pixels(xid, form.label.ScreenRect());
      const bool text = std::count(pixels.begin(), pixels.end(), fw::clBlack) > 20;
      // Only a read that began and ended inside the block counts.
      if (text && blocking) seen = true;
    }
  });
  fw::Timer shower(form.App().Timers(), "Shower", 50, true);
  bool done = false;
  shower.OnTimer = [&] {
    shower.SetEnabled(false);
    form.label.SetCaption("ON");
    if (update) form.label.Update();
    blocking = true;
    host.Sleep(500);
    blocking = false;
    done = true;
  };
  host.RunUntil([&] { return done; }, 10.0);
  finished = true;
  watcher.join();
  return seen;
}

TEST_F(FltkTimerTest, UpdateNowPutsTheTextOnTheScreenBeforeTheHandlerBlocks) {
  form->label.SetCaption("");
  Settle();
  EXPECT_TRUE(TextVisibleDuringBlock(*host, *form, xid, /*update=*/true));
}

TEST_F(FltkTimerTest, WithoutUpdateNowNothingIsPaintedWhileTheHandlerBlocks) {
  form->label.SetCaption("");
  Settle();
  EXPECT_FALSE(TextVisibleDuringBlock(*host, *form, xid, /*update=*/false));
  Settle();
  const auto pixels = driver->Pixels(xid, form->label.ScreenRect());
  EXPECT_GT(std::count(pixels.begin(), pixels.end(), fw::clBlack), 20) << "painted once the handler returned";
}

}  // namespace
}  // namespace fltk_test
