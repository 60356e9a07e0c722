// The single-instance window search against the real main window, our message box and
// windows made for the purpose, without a window manager.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>

#include "framework/fltk/message_box_window.h"
#include "framework/timer.h"
#include "platform/x11/x11_window_search.h"
#include "tests/framework/fltk/fltk_fixture.h"

namespace fltk_test {
namespace {

using X11WindowSearchTest = FltkTest;

// On a connection of its own, and on the one FLTK keeps open as the program searches.
TEST_F(X11WindowSearchTest, FindsTheMainWindowByClassAndTitleWithoutRegardToCase) {
  platform::X11WindowSearch own;
  // The lambda reads fl_display each time it is called, so it yields whatever connection FLTK
  // holds at that moment.
  platform::X11WindowSearch onFltk([]() -> Display* { return fl_display; });
  struct Case {
    const char* className;
    const char* title;
    bool found;
  };
  // Apart from letter case both strings have to match in full: a trailing blank, the prefix
  // "Quorvane" and the class "TForm" are each enough to miss.
  const Case cases[] = {
      {"TForm1", "Quorvane v1.0", true},   {"tform1", "QUORVANE V1.0", true},
      {"TFORM1", "quorvane v1.0", true},   {"TForm2", "Quorvane v1.0", false},
      {"TForm1", "Quorvane v1.0 ", false}, {"TForm1", "Quorvane", false},
      {"TForm", "Quorvane v1.0", false},
  };
  for (platform::X11WindowSearch* search : {&own, &onFltk}) {
    SCOPED_TRACE(search == &own ? "on a connection of its own" : "on FLTK's connection");
    form->SetCaption("Quorvane v1.0");
    Settle();
    for (const Case& c : cases)
      EXPECT_EQ(search->Exists(c.className, c.title), c.found) << c.className << " / " << c.title;

    // A running copy whose title shows the clock is not the one looked for.
    form->SetCaption("Quorvane v1.0 - 00:00:01");
    // The search reads the title back from the X server, so the new caption must have arrived
    // there before Exists is called.
    Settle();
    EXPECT_FALSE(search->Exists("TForm1", "Quorvane v1.0"));
    EXPECT_TRUE(search->Exists("TForm1", "Quorvane v1.0 - 00:00:01"));
  }
}

TEST_F(X11WindowSearchTest, OurMessageBoxWithTheSameCaptionIsNeverTaken) {
  // With the clock in the main window's caption, the box is the window that bears the plain title,
  // so a hit under TForm1 would mean the box was taken for the program.
  form->SetCaption("Quorvane v1.0 - 00:00:05");
  Settle();
  platform::X11WindowSearch search;
  std::optional<bool> mainFound, boxFound;
  fw::Timer opener(app->Timers(), "Opener", 30, true);
  fw::Timer looker(app->Timers(), "Looker", 30, true);
  opener.OnTimer = [&] {
    // Show does not return until the box closes and timers keep firing under it, so the timer is
    // switched off first; otherwise the next tick would open a second box.
    opener.SetEnabled(false);
    host->Boxes().Show("About", "Quorvane v1.0", fw::MB_OK | fw::MB_ICONINFORMATION);
  };
  looker.OnTimer = [&] {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
      // The test on mainFound asks whether it holds a value, not which one, so even a false result
      // stops later ticks from searching again.
      if (!w->xclass() || std::string(w->xclass()) != fw::fltk::kMessageBoxClass || mainFound) continue;
      // FLTK may still hold requests for the new box in its output buffer; the search uses another
      // connection and sees just what the server has processed.
      XSync(fl_display, False);
      mainFound = search.Exists("TForm1", "Quorvane v1.0");
      boxFound = search.Exists(fw::fltk::kMessageBoxClass, "Quorvane v1.0");
      // No window manager hands the box the keyboard focus, so it is set here before Escape is
      // sent.
      driver->Focus(fl_xid(w));
      driver->Key(XK_Escape);
    }
  };
  // mainFound is filled before boxFound, so once boxFound has a value both can be dereferenced
  // below.
  ASSERT_TRUE(Until([&] { return boxFound.has_value() && !opener.Enabled(); }));
  EXPECT_FALSE(*mainFound);
  EXPECT_TRUE(*boxFound) << "the box itself is visible to the search, under its own class";
}

TEST_F(X11WindowSearchTest, LooksOneLevelBelowTheTopLevelsAndFallsBackToWmName) {
  platform::X11WindowSearch search;
  // A bare window stands in for a window manager's frame: root, frame, client and "Deeper" form a
  // chain, with the client one level below the top level.
  const XWindow frame = driver->CreateWindow(driver->Root(), nullptr, nullptr, nullptr);
  const XWindow client = driver->CreateWindow(frame, "Wrapped", "Legacy title", nullptr);
  driver->CreateWindow(client, "Deeper", "Deep title", nullptr);
  const XWindow both = driver->CreateWindow(driver->Root(), "Both", "Old name", "New name");
  EXPECT_TRUE(search.Exists("wrapped", "legacy TITLE")) << "inside a frame, by WM_NAME";
  EXPECT_FALSE(search.Exists("Deeper", "Deep title")) << "two levels down is not a top-level window";
  EXPECT_TRUE(search.Exists("Both", "New name")) << "_NET_WM_NAME comes first";
  EXPECT_FALSE(search.Exists("Both", "Old name"));
  driver->DestroyWindow(both);
  // Destroying the frame takes its subwindows with it, the client included.
  driver->DestroyWindow(frame);
  EXPECT_FALSE(search.Exists("wrapped", "legacy title"));
}

TEST(X11WindowSearchWithoutDisplay, FindsNothing) {
  EXPECT_FALSE(platform::X11WindowSearch(":65000").Exists("TForm1", "Quorvane v1.0"));
  const char* saved = std::getenv("DISPLAY");
  // The text is copied because the pointer from getenv need not survive unsetenv, and the variable
  // is put back for the tests that follow.
  const std::string display = saved ? saved : "";
  unsetenv("DISPLAY");
  EXPECT_FALSE(platform::X11WindowSearch().Exists("TForm1", "Quorvane v1.0"));
  if (saved) setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
}  // namespace fltk_test
