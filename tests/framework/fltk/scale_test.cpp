// The scale factor: what the desktop's settings ask for, bounded by the screen, and read
// from the private X server's resources and the environment when the window is shown.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "framework/application.h"
#include "framework/fltk/fltk_host.h"
#include "framework/fltk/scale.h"
#include "res/product/product.h"
#include "tests/framework/fltk/test_form.h"
#include "tests/framework/fltk/x_driver.h"

namespace fltk_test {
namespace {

using fw::fltk::ChooseScale;
using fw::fltk::ScaleSettings;
using Text = std::optional<std::string_view>;

TEST(ScaleChoice, TheUsersSettingWinsThenXftDpiThenGdkScaleAndWhatDoesNotReadGivesOne) {
  struct Case {
    Text quorvane, resources, gdk;
    int scale;
    bool warns;
  };
  const Case cases[] = {
      {{}, {}, {}, 1, false},
      // The user's own setting, whatever the desktop says.
      {"2", {}, {}, 2, false},
      {" 3 ", "Xft.dpi:\t96\n", "1", 3, false},
      {"1", "Xft.dpi:\t192\n", "2", 1, false},
      {"8", {}, {}, 8, false},
      {"", "Xft.dpi:\t192\n", {}, 2, false},  // set to nothing: not set
      // ... and when it does not read: unscaled, with a word on standard error.
      {"abc", "Xft.dpi:\t192\n", "2", 1, true},
      {"0", {}, {}, 1, true},
      {"-2", {}, {}, 1, true},
      {"+2", {}, {}, 1, true},
      {"2.5", {}, {}, 1, true},
      {"2x", {}, {}, 1, true},
      {"9", {}, {}, 1, true},
      {"99999999999999999999", {}, {}, 1, true},
      // Xft.dpi, as xrdb leaves it among the other resources.
      {{}, "Xft.dpi:\t96\n", "2", 1, false},
      {{}, "Xft.dpi:\t143\n", {}, 1, false},
      {{}, "Xft.dpi:\t144\n", {}, 2, false},
      {{}, "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", {}, 2, false},
      {{}, "Xft.dpi:  192.0", {}, 2, false},
      {{}, "Xft.dpi:\t239.9\n", {}, 2, false},
      {{}, "Xft.dpi:\t240\n", {}, 3, false},
      {{}, "Xft.dpi:\t480\n", {}, 3, false},
      {{}, "Xft.dpi:\t96\nXft.dpi:\t192\n", {}, 2, false},  // the last definition holds
      // An Xft.dpi that does not read is not passed over for GDK_SCALE.
      {{}, "Xft.dpi:\tlarge\n", "2", 1, false},
      {{}, "Xft.dpi:\t-192\n", "2", 1, false},
      {{}, "Xft.dpi:\t0\n", "2", 1, false},
      {{}, "Xft.dpi:\t1e9\n", "2", 1, false},
      {{}, "Xft.dpi:\t100000\n", "2", 1, false},
      {{}, "Xft.dpi:\n", "2", 1, false},
      // Without Xft.dpi, GDK_SCALE.
      {{}, "*background:\tgrey\nXft.dpix:\t192\nMyXft.dpi:\t192\n", "2", 2, false},
      {{}, {}, "3", 3, false},
      {{}, {}, "two", 1, false},
      {{}, {}, "0", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.quorvane.value_or("-")) + " | " + std::string(c.resources.value_or("-")) +
                 " | " + std::string(c.gdk.value_or("-")));
    const auto choice = ChooseScale(ScaleSettings{c.quorvane, c.resources, c.gdk});
    EXPECT_EQ(choice.scale, c.scale);
    EXPECT_EQ(!choice.warning.empty(), c.warns) << choice.warning;
    if (c.warns) {
      EXPECT_EQ(choice.warning.find('\n'), std::string::npos) << "one line";
      EXPECT_NE(choice.warning.find(std::string(*c.quorvane).substr(0, 20)), std::string::npos)
          << "it shows what it could not read";
    }
  }
}

TEST(ScaleChoice, AWarningShowsNoControlCharactersOfTheValue) {
  const auto choice = ChooseScale(ScaleSettings{"2\n\x1b[31m", {}, {}});
  EXPECT_EQ(choice.scale, 1);
  EXPECT_EQ(choice.warning.find('\n'), std::string::npos);
  EXPECT_EQ(choice.warning.find('\x1b'), std::string::npos);
}

TEST(ScaleChoice, AScaleWhoseWindowDoesNotFitFallsBackToTheLargestThatFits) {
  struct Case {
    int wanted;
    fw::FrameExtents frame;
    int screenW, screenH;
    int expected;
  };
  const Case cases[] = {
      {3, {}, 1024, 768, 3},
      {4, {}, 1024, 768, 3},  // 1156 wide
      {8, {}, 1024, 768, 3},
      {2, {}, 578, 276, 2},              // exactly the screen
      {2, {4, 4, 0, 0}, 578, 276, 1},    // the frame no longer fits
      {2, {0, 0, 24, 4}, 1024, 304, 2},  // 276 + 28 rows
      {2, {0, 0, 24, 4}, 1024, 303, 1},
      {3, {0, 0, 24, 4}, 1024, 440, 2},  // 414 + 28 rows
      {1, {}, 100, 100, 1},
      {2, {}, 100, 100, 1},  // never below 1, even where nothing fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wanted) + " on " + std::to_string(c.screenW) + "x" +
                 std::to_string(c.screenH));
    EXPECT_EQ(fw::fltk::FittingScale(c.wanted, 289, 138, c.frame, c.screenW, c.screenH), c.expected);
  }
}

// The whole path: the settings of the private X server and of the environment, read when
// the window is first shown, and the window's real size on the private screen.
class FltkScaleSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { driver = std::make_unique<XDriver>(); }
  void TearDown() override {
    app.reset();
    host.reset();
    for (int i = 0; i < 5; ++i) Fl::wait(0.0);
    SetResources(nullptr);
    unsetenv("QUORVANE_SCALE");
    unsetenv("GDK_SCALE");
    driver.reset();
  }
  void SetResources(const char* text) {
    if (text)
      XChangeProperty(driver->Get(), driver->Root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
    else
      XDeleteProperty(driver->Get(), driver->Root(), XA_RESOURCE_MANAGER);
    XSync(driver->Get(), False);
  }
  // Shows the test form on a host that takes the scale from the settings; the window's
  // size in screen pixels.
  bool ShowWindow(int& w, int& h) {
    host = std::make_unique<fw::FltkHost>(fw::FltkHostOptions{.xclass = product::kWindowClass});
    app = std::make_unique<fw::Application>(*host);
    TestForm* form = nullptr;
    app->CreateForm(form);
    host->Show(*app);
    const XWindow xid = host->WindowId();
    return xid != 0 && host->RunUntil([&] { return driver->Viewable(xid); }, 10.0) && driver->Size(xid, w, h);
  }

  std::unique_ptr<XDriver> driver;
  std::unique_ptr<fw::FltkHost> host;
  std::unique_ptr<fw::Application> app;
};

TEST_F(FltkScaleSettingsTest, TheWindowTakesItsScaleFromTheDesktopAndKeepsOnTheScreen) {
  struct Case {
    const char* resources;
    const char* quorvane;
    const char* gdk;
    int scale;
    bool warns;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, 1, false},
      {"Xft.antialias:\t1\nXft.dpi:\t192\n", nullptr, nullptr, 2, false},
      {"Xft.dpi:\t288\n", nullptr, nullptr, 3, false},
      {"Xft.dpi:\t96\n", "2", nullptr, 2, false},
      {nullptr, "8", nullptr, 7, false},  // 2312 pixels wide would not fit
      {"Xft.dpi:\t192\n", "abc", nullptr, 1, true},
      {nullptr, nullptr, "2", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.resources ? c.resources : "-") + " | " + (c.quorvane ? c.quorvane : "-") +
                 " | " + (c.gdk ? c.gdk : "-"));
    SetResources(c.resources);
    if (c.quorvane) setenv("QUORVANE_SCALE", c.quorvane, 1);
    if (c.gdk) setenv("GDK_SCALE", c.gdk, 1);
    testing::internal::CaptureStderr();
    int w = 0, h = 0;
    const bool shown = ShowWindow(w, h);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(shown);
    EXPECT_EQ(host->Scale(), c.scale);
    EXPECT_EQ(w, TestForm::kWidth * c.scale);
    EXPECT_EQ(h, TestForm::kHeight * c.scale);
    std::size_t lines = 0;
    for (std::size_t at = errors.find("QUORVANE_SCALE"); at != std::string::npos;
         at = errors.find("QUORVANE_SCALE", at + 1))
      ++lines;
    EXPECT_EQ(lines, c.warns ? 1u : 0u) << errors;
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace fltk_test
