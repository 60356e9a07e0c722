// Runs the FLTK host tests against a private X server (with openbox when built as the
// window-manager test binary). Listing the tests needs no display.
#include <gtest/gtest.h>

#include <FL/x.H>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

#include "tests/framework/fltk/x_session.h"

#ifndef QUORVANE_TEST_WITH_WM
#define QUORVANE_TEST_WITH_WM 0
#endif

namespace {

class XEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { session_ = std::make_unique<fltk_test::XSession>(QUORVANE_TEST_WITH_WM != 0); }
  void TearDown() override {
    // FLTK's connection goes first: a server that vanished under it would end the process.
    if (fl_display) fl_close_display();
    session_.reset();
  }

 private:
  std::unique_ptr<fltk_test::XSession> session_;
};

}  // namespace

int main(int argc, char** argv) {
  // The private X server is the desktop here: no scale factor comes from the caller's.
  unsetenv("QUORVANE_SCALE");
  unsetenv("GDK_SCALE");
  // One test reads pixels from a second thread on a connection of its own.
  XInitThreads();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new XEnvironment);
  return RUN_ALL_TESTS();
}
