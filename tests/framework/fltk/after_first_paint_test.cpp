// Work that waits for the first paint (the program joins its buses there) runs right after
// the window's first paint and never before it, and still runs when no window shows.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <memory>

#include "framework/application.h"
#include "framework/fltk/fltk_host.h"
#include "framework/fltk/form_window.h"
#include "res/product/product.h"
#include "tests/framework/fltk/test_form.h"
#include "tests/framework/fltk/x_session.h"

namespace fltk_test {
namespace {

class AfterFirstPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(XSession::Current() && XSession::Current()->Running());
    // Each case runs in a process of its own under CTest; run together, only the first
    // one sees a process whose windows were never painted.
    if (fw::fltk::FirstPaintDone()) GTEST_SKIP() << "a window of this process was painted already";
    host = std::make_unique<fw::FltkHost>(fw::FltkHostOptions{.xclass = product::kWindowClass});
    app = std::make_unique<fw::Application>(*host);
    app->CreateForm(form);
  }
  void TearDown() override {
    app.reset();
    host.reset();
    for (int i = 0; i < 5; ++i) Fl::wait(0.0);
  }
  // Runs the loop's next rounds, without waiting.
  static void NextRounds() {
    for (int i = 0; i < 3; ++i) Fl::wait(0.0);
  }
  std::unique_ptr<fw::FltkHost> host;
  std::unique_ptr<fw::Application> app;
  TestForm* form = nullptr;
};

TEST_F(AfterFirstPaintTest, RunsRightAfterTheFirstPaintNeverBeforeAndAtOnceAfterwards) {
  int paintsSeenFirst = -1;
  int paintsSeenSecond = -1;
  fw::fltk::AfterFirstPaint([&] { paintsSeenFirst = form->red.paints; });
  NextRounds();
  EXPECT_EQ(paintsSeenFirst, -1) << "ran before any window was shown";

  host->Show(*app);
  ASSERT_TRUE(host->RunUntil([&] { return form->red.paints > 0; }, 10.0));
  NextRounds();
  EXPECT_GE(paintsSeenFirst, 1) << "not in the rounds right after the first paint";
  EXPECT_TRUE(fw::fltk::FirstPaintDone());

  // Once a window has been painted, the next round runs it.
  fw::fltk::AfterFirstPaint([&] { paintsSeenSecond = form->red.paints; });
  EXPECT_EQ(paintsSeenSecond, -1) << "ran inside the call";
  NextRounds();
  EXPECT_GE(paintsSeenSecond, 1);
}

TEST_F(AfterFirstPaintTest, RunsWhenNoWindowIsPaintedInTime) {
  bool ran = false;
  fw::fltk::AfterFirstPaint([&] { ran = true; });
  NextRounds();
  EXPECT_FALSE(ran);
  // No window is shown: the latest moment comes instead (a failure after ten seconds, not
  // a measurement).
  EXPECT_TRUE(host->RunUntil([&] { return ran; }, 10.0));
  EXPECT_FALSE(fw::fltk::FirstPaintDone());
}

}  // namespace
}  // namespace fltk_test
