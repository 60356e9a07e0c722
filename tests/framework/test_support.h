#pragma once
// Shared pieces of the framework tests: a headless application, pictures built in
// memory, and a trace that handlers append to so a test can compare a whole sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/canvas.h"
#include "framework/form.h"
#include "framework/headless_host.h"

namespace fwtest {

// A one-colour XPM picture of the given size. With a margin, that many pixels round the
// edge are transparent, so a test can aim at a part of the picture that draws nothing.
class TestPicture {
 public:
  TestPicture(int width, int height, const char* rgb, int margin = 0);
  TestPicture(const TestPicture&) = delete;
  TestPicture& operator=(const TestPicture&) = delete;
  fw::Xpm Get() const { return pointers_.data(); }

 private:
  std::vector<std::string> lines_;
  std::vector<const char*> pointers_;
};

// What happened, in order, as short strings such as "Image1.Click".
using Trace = std::vector<std::string>;

// A host on a manual clock with an application on it. Fixtures add a form and elements
// as members after these, so they can use `app` in their initialisers.
class HeadlessTest : public ::testing::Test {
 protected:
  // Paints the whole client area, as showing the window does.
  void Show(fw::Form& form);

  fw::HeadlessHost host;
  fw::Application app{host};
  Trace trace;
};

// The point in the middle of a rectangle, in the same coordinates.
inline int MidX(const fw::Rect& r) {
  return r.left + r.width / 2;
}
inline int MidY(const fw::Rect& r) {
  return r.top + r.height / 2;
}

}  // namespace fwtest
