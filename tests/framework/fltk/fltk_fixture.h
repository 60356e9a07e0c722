#pragma once
// One test form on a real FLTK host on the private X server, and the test's own X client
// to drive it and look at it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/application.h"
#include "framework/fltk/fltk_host.h"
#include "res/product/product.h"
#include "tests/framework/fltk/test_form.h"
#include "tests/framework/fltk/x_driver.h"

namespace fltk_test {

class FltkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The host's options; a fixture for a scaled window sets the scale here.
  virtual fw::FltkHostOptions HostOptions() const { return OptionsAtScale(0); }
  // The options with a scale of their own (0: from the desktop's settings).
  static fw::FltkHostOptions OptionsAtScale(int scale) {
    return {.xclass = product::kWindowClass, .scale = scale};
  }

  // Runs the host's loop until cond() holds; false after the time limit (a failure, never
  // a measurement).
  bool Until(const std::function<bool()>& cond, double limitSeconds = 10.0);
  // Runs the loop until what is pending is on the screen.
  void Settle();
  // Points are the form's; on a scaled window a pixel is read at its square's top-left
  // corner and the pointer aims at the square's middle.
  std::optional<fw::Color> PixelAt(int x, int y) { return driver->Pixel(xid, x * scale, y * scale); }
  void MoveTo(int x, int y) { driver->MoveToClient(xid, x * scale + scale / 2, y * scale + scale / 2); }
  // A left click at a client point, and the loop run until the form has seen the release.
  void ClickAt(int x, int y, int button = 1);

  std::unique_ptr<XDriver> driver;
  std::unique_ptr<fw::FltkHost> host;
  std::unique_ptr<fw::Application> app;
  TestForm* form = nullptr;
  XWindow xid = 0;
  int scale = 1;  // screen pixels per pixel of the form
};

}  // namespace fltk_test
