// The main window under a real window manager (openbox): the designed place of the frame,
// the always-on-top state from the first map and through FormStyle changes, the actions the
// window allows, and the window search through the window manager's client list.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/x11/x11_window_search.h"
#include "tests/framework/fltk/fltk_fixture.h"
#include "tests/framework/fltk/script.h"
#include "tests/framework/fltk/x_session.h"

namespace fltk_test {
namespace {

// Adds frame-aware helpers to the shared fixture and skips its tests when no window manager runs.
// SetUp waits for the frame, so the tests may rely on the extents and on a top level other than
// xid.
class FltkWmTest : public FltkTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, so the base fixture is not set up and the test body
    // does not run.
    if (!XSession::Current() || !XSession::Current()->HasWindowManager())
      GTEST_SKIP() << "openbox is not available";
    FltkTest::SetUp();
    // Managed once the window manager has framed it and said how wide the frame is.
    ASSERT_TRUE(
        Until([&] { return driver->LongProperty(xid, "_NET_FRAME_EXTENTS", "CARDINAL").size() == 4; }));
    // TopLevel gives xid itself until the window manager has put the window into a frame.
    ASSERT_TRUE(Until([&] { return driver->TopLevel(xid) != xid; }));
  }
  bool HasAtom(const char* property, const char* atom) {
    const auto atoms = driver->AtomNames(xid, property);
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
  }
  // The frame is the ancestor of xid directly below the root; it is looked up afresh on each poll.
  bool FrameAt(int x, int y) {
    int fx = -1, fy = -1;
    return driver->Origin(driver->TopLevel(xid), fx, fy) && fx == x && fy == y;
  }
  fw::FrameExtents Extents() {
    // The four items are the left, right, top and bottom widths, in that order. Indexing them
    // relies on SetUp having waited for all four.
    const auto v = driver->LongProperty(xid, "_NET_FRAME_EXTENTS", "CARDINAL");
    return {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
  }
};

TEST_F(FltkWmTest, TheFramesOuterCornerIsWhereTheFormWasDesigned) {
  EXPECT_TRUE(Until([&] { return FrameAt(TestForm::kLeft, TestForm::kTop); }));
  const fw::FrameExtents e = Extents();
  EXPECT_GT(e.top, 0) << "a title bar";
  int cx = -1, cy = -1;
  ASSERT_TRUE(driver->Origin(xid, cx, cy));
  // The client area lies inside the frame, so its origin is the designed corner moved by the left
  // and top widths.
  EXPECT_EQ(cx, TestForm::kLeft + e.left);
  EXPECT_EQ(cy, TestForm::kTop + e.top);
  // What the host reports about its frame has to agree with what the window manager wrote on the
  // window.
  const fw::FrameExtents reported = host->Frame();
  EXPECT_EQ(reported.left, e.left);
  EXPECT_EQ(reported.right, e.right);
  EXPECT_EQ(reported.top, e.top);
  EXPECT_EQ(reported.bottom, e.bottom);
}

TEST_F(FltkWmTest, HeightChangesKeepTheFramesTopAndCentringCountsTheFrame) {
  form->SetClientHeight(17);
  int w = 0, h = 0;
  ASSERT_TRUE(Until([&] { return driver->Size(xid, w, h) && h == 17; }));
  // A resize by the client may make the window manager place the frame again, so the corner is
  // checked after the new height has arrived.
  EXPECT_TRUE(Until([&] { return FrameAt(TestForm::kLeft, TestForm::kTop); }));

  form->SetClientHeight(TestForm::kHeight);
  ASSERT_TRUE(Until([&] { return driver->Size(xid, w, h) && h == TestForm::kHeight; }));
  const fw::FrameExtents e = Extents();
  form->SetPosition(fw::Position::poScreenCenter);
  // The outer size is what gets centred: with borders one pixel wide left and right, the outer
  // width is kWidth + 2.
  const int outerW = TestForm::kWidth + e.left + e.right, outerH = TestForm::kHeight + e.top + e.bottom;
  EXPECT_TRUE(Until([&] { return FrameAt((kScreenWidth - outerW) / 2, (kScreenHeight - outerH) / 2); }));
}

// At scale 2 the form's place and the centring are in its pixels; the frame stays the
// window manager's.
class FltkScaledWmTest : public FltkWmTest {
 protected:
  fw::FltkHostOptions HostOptions() const override { return OptionsAtScale(2); }
};

TEST_F(FltkScaledWmTest, TheFramesCornerIsAtTheScaledPlaceAndCentringCountsTheFrame) {
  // The factor 2 is written out in the expectations below, so they hold for this scale alone.
  ASSERT_EQ(scale, 2);
  EXPECT_TRUE(Until([&] { return FrameAt(TestForm::kLeft * 2, TestForm::kTop * 2); }));
  const fw::FrameExtents e = Extents();
  int cx = -1, cy = -1;
  ASSERT_TRUE(driver->Origin(xid, cx, cy));
  EXPECT_EQ(cx, TestForm::kLeft * 2 + e.left);
  EXPECT_EQ(cy, TestForm::kTop * 2 + e.top);

  form->SetPosition(fw::Position::poScreenCenter);
  // Only the form's own size is doubled; the frame's widths are already in screen pixels and are
  // added as they are.
  const int outerW = TestForm::kWidth * 2 + e.left + e.right,
            outerH = TestForm::kHeight * 2 + e.top + e.bottom;
  int fx = -1, fy = -1;
  // The target is known only to within a tolerance, so the wait is for the frame to leave its old
  // x; the last poll leaves the corner in fx and fy.
  ASSERT_TRUE(
      Until([&] { return driver->Origin(driver->TopLevel(xid), fx, fy) && fx != TestForm::kLeft * 2; }));
  // The corner lies on the form's pixels: the centre to within one of them.
  EXPECT_NEAR(fx, (kScreenWidth - outerW) / 2, scale);
  // At scale 2 an ideal 333 can come out as 332 or 334, and both pass.
  EXPECT_NEAR(fy, (kScreenHeight - outerH) / 2, scale);
}

TEST_F(FltkWmTest, AlwaysOnTopFromTheFirstMapAndSwitchedByFormStyle) {
  // No polling here: the window is already managed when SetUp ends, so a state requested only
  // after mapping could be missing.
  EXPECT_TRUE(HasAtom("_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
  form->SetFormStyle(fw::FormStyle::fsNormal);
  // The window manager keeps this property for a managed window, so the change shows only after it
  // has handled the request.
  EXPECT_TRUE(Until([&] { return !HasAtom("_NET_WM_STATE", "_NET_WM_STATE_ABOVE"); }));
  form->SetFormStyle(fw::FormStyle::fsStayOnTop);
  EXPECT_TRUE(Until([&] { return HasAtom("_NET_WM_STATE", "_NET_WM_STATE_ABOVE"); }));
}

TEST_F(FltkWmTest, CanBeMinimisedAndClosedButNeitherResizedNorMaximised) {
  // Waits for a filled list first, because the EXPECT_FALSE checks below would pass on an empty
  // one without proving anything.
  ASSERT_TRUE(Until([&] { return !driver->AtomNames(xid, "_NET_WM_ALLOWED_ACTIONS").empty(); }));
  EXPECT_TRUE(HasAtom("_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MINIMIZE"));
  EXPECT_TRUE(HasAtom("_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE"));
  EXPECT_FALSE(HasAtom("_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE"));
  EXPECT_FALSE(HasAtom("_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(HasAtom("_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_VERT"));
}

TEST_F(FltkWmTest, TheMenuCornerIsAtThePointerInsideTheFrame) {
  int ox = 0, oy = 0;
  ASSERT_TRUE(driver->Origin(xid, ox, oy));
  int menuX = -1, menuY = -1;
  bool seen = false;
  Script script;
  // Set up before the click: the first function looks for a visible menu window and notes its
  // corner, the second then closes the menu with Escape.
  script.Then(
      [&] {
        for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
          if (w->menu_window() && w->visible() && driver->Viewable(fl_xid(w)))
            return driver->Origin(fl_xid(w), menuX, menuY);
        // No menu window is viewable yet.
        return false;
      },
      [&] {
        seen = true;
        driver->Key(XK_Escape);
      });
  script.Start();
  MoveTo(TestForm::kBackgroundX - 30, TestForm::kBackgroundY - 10);
  // The pointer must have arrived before the button goes down, since the menu opens where the
  // click happens.
  Settle();
  driver->Click(3);
  ASSERT_TRUE(Until([&] { return seen && script.Finished(); }));
  // The expected corner is the client area's origin plus the pointer's place in it. Reckoning from
  // the frame's corner instead would be off by the frame's widths.
  EXPECT_EQ(menuX, ox + TestForm::kBackgroundX - 30);
  EXPECT_EQ(menuY, oy + TestForm::kBackgroundY - 10);
}

TEST_F(FltkWmTest, TheWindowSearchFindsTheManagedWindowThroughTheClientList) {
  // The window manager keeps this list on the root window and enters client windows, not frames,
  // so the test waits for xid itself.
  ASSERT_TRUE(Until([&] {
    const auto clients = driver->LongProperty(driver->Root(), "_NET_CLIENT_LIST", "WINDOW");
    return std::find(clients.begin(), clients.end(), xid) != clients.end();
  }));
  platform::X11WindowSearch search;
  EXPECT_TRUE(search.Exists("tform1", "quorvane V1.0"));
  EXPECT_FALSE(search.Exists("TForm1", "Quorvane v1.0 - 00:00:01"));
}

}  // namespace
}  // namespace fltk_test
