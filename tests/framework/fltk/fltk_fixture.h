#pragma once
// One test form on a real FLTK host on the private X server, and the test's own X client
// to drive it and look at it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/application.h"
#include "framework/fltk/fltk_host.h"
#include "tests/framework/fltk/test_form.h"
#include "tests/framework/fltk/x_driver.h"

namespace fltk_test {

class FltkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the host's loop until cond() holds; false after the time limit (a failure, never
  // a measurement).
  bool Until(const std::function<bool()>& cond, double limitSeconds = 10.0);
  // Runs the loop until what is pending is on the screen.
  void Settle();
  std::optional<fw::Color> PixelAt(int x, int y) { return driver->Pixel(xid, x, y); }
  void MoveTo(int x, int y) { driver->MoveToClient(xid, x, y); }
  // A left click at a client point, and the loop run until the form has seen the release.
  void ClickAt(int x, int y, int button = 1);

  std::unique_ptr<XDriver> driver;
  std::unique_ptr<fw::FltkHost> host;
  std::unique_ptr<fw::Application> app;
  TestForm* form = nullptr;
  XWindow xid = 0;
};

}  // namespace fltk_test
