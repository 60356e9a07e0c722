// The host's own loop: Run shows the main form and returns at a quit request, from a
// handler, a watched descriptor or the close box, and even when the request came first.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <unistd.h>

#include <memory>

#include "framework/application.h"
#include "framework/fltk/fltk_host.h"
#include "framework/timer.h"
#include "res/product/product.h"
#include "tests/framework/fltk/test_form.h"
#include "tests/framework/fltk/x_driver.h"
#include "tests/framework/fltk/x_session.h"

namespace fltk_test {
namespace {

class FltkRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(XSession::Current() && XSession::Current()->Running());
    driver = std::make_unique<XDriver>();
    host = std::make_unique<fw::FltkHost>(fw::FltkHostOptions{.xclass = product::kWindowClass});
    app = std::make_unique<fw::Application>(*host);
    app->CreateForm(form);
  }
  void TearDown() override {
    // The application was built on a reference to the host, so it goes first.
    app.reset();
    host.reset();
    // Runs FLTK's loop five times without blocking, so that events still queued from the closed
    // window are handled here and not in the next test.
    for (int i = 0; i < 5; ++i) Fl::wait(0.0);
  }
  std::unique_ptr<XDriver> driver;
  std::unique_ptr<fw::FltkHost> host;
  std::unique_ptr<fw::Application> app;
  TestForm* form = nullptr;
};

TEST_F(FltkRunTest, AQuitRequestMadeBeforeRunStillShowsTheWindowOnce) {
  // Watching has to start before Run, or the one map could be missed.
  driver->WatchTopLevels();
  app->Terminate();
  host->Run(*app);
  EXPECT_EQ(driver->MapsSeen(), 1);
  EXPECT_EQ(host->WindowId(), 0u) << "hidden again when Run returns";
}

TEST_F(FltkRunTest, DeliversTimerTicksUntilAHandlerTerminates) {
  fw::Timer timer(app->Timers(), "Timer", 30, true);
  int ticks = 0;
  timer.OnTimer = [&] {
    // The exact count below also shows that no fourth tick is delivered after the third has asked
    // to quit.
    if (++ticks == 3) app->Terminate();
  };
  host->Run(*app);
  EXPECT_EQ(ticks, 3);
}

TEST_F(FltkRunTest, AWatchedDescriptorIsServedInsideTheLoop) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string got;
  // Each call reads one byte, though all three arrive in a single write. The host must therefore
  // call again while data remains: got grows from "x" to "xy" to "xyq".
  host->WatchFd(fds[0], [&] {
    char c = 0;
    if (read(fds[0], &c, 1) != 1) return;
    got.push_back(c);
    if (c == 'q') {
      // Unwatched from inside its own callback, so the host no longer watches the descriptor when
      // the test closes it after Run.
      host->UnwatchFd(fds[0]);
      app->Terminate();
    }
  });
  fw::Timer writer(app->Timers(), "Writer", 30, true);
  writer.OnTimer = [&] {
    // Off at the first tick, so the bytes are written only once.
    writer.SetEnabled(false);
    ASSERT_EQ(write(fds[1], "xyq", 3), 3);
  };
  host->Run(*app);
  EXPECT_EQ(got, "xyq");
  close(fds[0]);
  close(fds[1]);
}

TEST_F(FltkRunTest, TheCloseBoxEndsRun) {
  fw::Timer closer(app->Timers(), "Closer", 30, true);
  closer.OnTimer = [&] {
    closer.SetEnabled(false);
    // The window id is read at the tick, because Run is what shows the window.
    driver->SendDeleteWindow(host->WindowId());
  };
  host->Run(*app);
  EXPECT_TRUE(app->Terminated());
}

}  // namespace
}  // namespace fltk_test
