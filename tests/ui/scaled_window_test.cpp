// The main window on the real FLTK host at scale 2, against the platform's test fakes on a
// private X server: its designed place and size, its pictures enlarged pixel for pixel, its
// texts, the collapse strip, the pointer feedback and clicks at the scaled coordinates, and
// the centring of the shutdown countdown.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "framework/application.h"
#include "framework/fltk/fltk_host.h"
#include "framework/fltk/xpm_rgba.h"
#include "monitor/state.h"
#include "platform/fake/fake_dialup.h"
#include "platform/fake/fake_shutdown.h"
#include "platform/fake/fake_stat_key.h"
#include "platform/fake/recording_cue_player.h"
#include "res/pictures/pictures.h"
#include "res/product/product.h"
#include "tests/framework/fltk/x_driver.h"
#include "tests/framework/fltk/x_session.h"
#include "tests/ui/window_fixture.h"
#include "ui/tform1.h"

namespace uitest {
namespace {

using fltk_test::XDriver;
using fltk_test::XSession;
using fw::Color;

constexpr int kScale = 2;
constexpr Color kTeal{0, 128, 128};

class ScaledMainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(XSession::Current() && XSession::Current()->Running())
        << "the private X server did not start";
    driver = std::make_unique<XDriver>();
    monitor::ResetState();
    fw::FltkHostOptions options{.xclass = product::kWindowClass};
    options.scale = kScale;
    host = std::make_unique<fw::FltkHost>(options);
    app = std::make_unique<fw::Application>(*host);
    app->Initialize();
    app->SetTitle("Quorvane v1.0 ");
    app->SetHelpFile("Quorv.hlp");
    ui::TForm1::ProvideServices({ras, stats, cues, shutdown});
    app->CreateForm(ui::Form1);
    form = ui::Form1;
    host->Show(*app);
    xid = host->WindowId();
    ASSERT_NE(xid, 0u);
    ASSERT_TRUE(Until([&] { return Pixel(at::kLowBackground) == fw::clGray; }));
    Settle();
  }
  void TearDown() override {
    app.reset();
    host.reset();
    for (int i = 0; i < 5; ++i) Fl::wait(0.0);
    driver.reset();
  }

  bool Until(const std::function<bool()>& cond, double limitSeconds = 10.0) {
    return host->RunUntil(cond, limitSeconds);
  }
  void Settle() {
    // Both clients' requests handled, the events they caused taken, and what those
    // damaged painted and on the server.
    driver->Sync();
    host->UpdateNow(*form);
    for (int i = 0; i < 3; ++i) Fl::wait(0.0);
    host->UpdateNow(*form);
  }
  // The form's points: read at the top-left screen pixel of their square, aimed at its middle.
  std::optional<Color> Pixel(Point p) { return driver->Pixel(xid, p.x * kScale, p.y * kScale); }
  void Move(Point p) {
    driver->MoveToClient(xid, p.x * kScale + 1, p.y * kScale + 1);
    Settle();
  }
  void MoveScreen(int x, int y) {
    driver->MoveToClient(xid, x, y);
    Settle();
  }
  // A left click, the loop run until its effect (or a short while) and what it painted shown.
  void Click(Point p, const std::function<bool()>& effect, double limitSeconds = 3.0) {
    Move(p);
    driver->Click(1);
    Until(effect, limitSeconds);
    Settle();
  }
  std::vector<Color> Screen(const fw::Rect& r) {
    return driver->Pixels(xid, {r.left * kScale, r.top * kScale, r.width * kScale, r.height * kScale});
  }
  // Screen pixels of the form's rectangle that differ from expected(x, y) for the form's
  // pixel they belong to; -1 when the rectangle cannot be read.
  int Mismatches(const fw::Rect& r, const std::function<Color(int, int)>& expected) {
    const auto pixels = Screen(r);
    if (pixels.size() != static_cast<std::size_t>(r.width * r.height * kScale * kScale)) return -1;
    const int w = r.width * kScale;
    int wrong = 0;
    for (int y = 0; y < r.height * kScale; ++y)
      for (int x = 0; x < w; ++x)
        wrong += pixels[y * w + x] != expected(r.left + x / kScale, r.top + y / kScale);
    return wrong;
  }
  // A picture as it should look at its place, its transparent pixels showing `ground`.
  std::function<Color(int, int)> PictureAt(fw::Xpm xpm, int left, int top, Color ground) {
    // The program's own pictures: their headers say truly how many lines follow.
    int w = 0, h = 0, colours = 0;
    std::sscanf(xpm[0], "%d %d %d", &w, &h, &colours);
    const fw::fltk::XpmLines lines(xpm, static_cast<std::size_t>(1 + colours + h));
    auto rgba =
        std::make_shared<fw::fltk::RgbaPicture>(fw::fltk::XpmToRgba(lines).value_or(fw::fltk::RgbaPicture{}));
    return [rgba, left, top, ground](int x, int y) {
      const int px = x - left, py = y - top;
      if (px < 0 || py < 0 || px >= rgba->width || py >= rgba->height) return Color{1, 2, 3};
      const unsigned char* p = &rgba->pixels[(static_cast<std::size_t>(py) * rgba->width + px) * 4];
      return p[3] == 0 ? ground : Color{p[0], p[1], p[2]};
    };
  }
  // The rows and columns of a form rectangle's screen pixels that hold the colour.
  struct Ink {
    int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
    int Height() const { return bottom - top + 1; }
    int Width() const { return right - left + 1; }
  };
  Ink InkOf(const fw::Rect& r, const std::function<bool(Color)>& ink) {
    const auto pixels = Screen(r);
    const int w = r.width * kScale;
    Ink out;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (!ink(pixels[i])) continue;
      const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
      out.top = std::min(out.top, y), out.bottom = std::max(out.bottom, y);
      out.left = std::min(out.left, x), out.right = std::max(out.right, x);
    }
    return out;
  }
  bool Height(int h) {
    int w = 0, hh = 0;
    return driver->Size(xid, w, hh) && hh == h;
  }

  std::unique_ptr<XDriver> driver;
  platform::fake::FakeDialUp ras;
  platform::fake::FakeStatKey stats;
  platform::fake::RecordingCuePlayer cues;
  platform::fake::FakeShutdown shutdown;
  std::unique_ptr<fw::FltkHost> host;
  std::unique_ptr<fw::Application> app;
  ui::TForm1* form = nullptr;
  fltk_test::XWindow xid = 0;
};

TEST_F(ScaledMainWindowTest, TwiceTheSizeAtTwiceTheDesignedCornerAndTheStripCollapsesToTwiceItsHeight) {
  int w = 0, h = 0, ox = -1, oy = -1;
  ASSERT_TRUE(driver->Size(xid, w, h));
  EXPECT_EQ(w, 289 * kScale);
  EXPECT_EQ(h, 138 * kScale);
  ASSERT_TRUE(driver->Origin(xid, ox, oy));
  EXPECT_EQ(ox, 447 * kScale);
  EXPECT_EQ(oy, 0);

  // A click on the clock does nothing; on the background it collapses the window.
  Click(
      at::kClock, [] { return false; }, 0.3);
  EXPECT_TRUE(Height(138 * kScale));
  Click(at::kBackground, [&] { return Height(17 * kScale); });
  ASSERT_TRUE(Height(17 * kScale));
  ASSERT_TRUE(Until([&] { return Pixel({2, 8}) == fw::clBtnFace; }));
  // The restore strip fills the window: raised edges, the face, and its bold caption in
  // letters taller than the whole unscaled strip's text line.
  const auto strip = Screen({0, 0, 289, 17});
  ASSERT_EQ(strip.size(), 578u * 34u);
  EXPECT_EQ(strip[0], fw::clBtnHighlight) << "top-left edge";
  EXPECT_EQ(strip[strip.size() - 1], Color{}) << "bottom-right edge";
  const Ink caption = InkOf({4, 2, 281, 13}, [](Color c) { return c == Color{}; });
  ASSERT_GE(caption.bottom, caption.top);
  EXPECT_GT(caption.Height(), 11);
  EXPECT_GT(caption.Width(), host->TextWidth(form->Button1.GetFont(), form->Button1.Caption()) * kScale - 12)
      << "the whole caption, blanks included";

  Click(at::kRestoreStrip, [&] { return Height(138 * kScale); });
  EXPECT_TRUE(Height(138 * kScale));
  EXPECT_TRUE(Until([&] { return Pixel(at::kLowBackground) == fw::clGray; }));
  EXPECT_FALSE(form->Button1.Visible());
}

TEST_F(ScaledMainWindowTest, PicturesAreTheirPixelArtEnlargedWithoutSmoothing) {
  // The computers are opaque: every screen pixel of them.
  EXPECT_EQ(Mismatches({216, 32, 48, 48}, PictureAt(res::kComputerReceive, 216, 32, fw::clGray)), 0);
  EXPECT_EQ(Mismatches({24, 32, 48, 48}, PictureAt(res::kComputerTransmit, 24, 32, fw::clGray)), 0);
  // The car below the beacon's square, its transparent pixels showing the window's grey.
  EXPECT_EQ(Mismatches({128, 32, 32, 24}, PictureAt(res::kCar, 128, 24, fw::clGray)), 0);
  // The settings buttons in their normal look.
  EXPECT_EQ(Mismatches({8, 92, 32, 32}, PictureAt(res::kLeftSettingsButton, 8, 92, fw::clGray)), 0);
  EXPECT_EQ(Mismatches({248, 92, 32, 32}, PictureAt(res::kRightSettingsButton, 248, 92, fw::clGray)), 0);
}

TEST_F(ScaledMainWindowTest, TextsAreDrawnAtTwiceTheirPixelSizeAndCentredOnTheScreen) {
  // "OFF LINE" in 19-pixel bold lime, centred in the status panel.
  const fw::Rect status = form->Panel1.InnerRect();
  const Ink off = InkOf(status, [](Color c) { return c == fw::clLime; });
  ASSERT_GE(off.bottom, off.top);
  EXPECT_GT(off.Height(), 19) << "capitals taller than the unscaled font";
  EXPECT_NEAR(off.left, status.width * kScale - 1 - off.right, 4);
  // The clock, which takes the width of its text in the form's pixels, holds all of it.
  const fw::Rect clock = form->Label4.ScreenRect();
  const Ink digits = InkOf(clock, [](Color c) { return c.r < 64 && c.g < 64 && c.b < 64; });
  ASSERT_GE(digits.bottom, digits.top);
  EXPECT_GT(digits.Height(), 19);
  EXPECT_GT(digits.Width(), clock.width * kScale - 12);
  EXPECT_LT(digits.right, clock.width * kScale);
}

TEST_F(ScaledMainWindowTest, PointerFeedbackFollowsThePointerInTheFormsPixels) {
  // The left settings button begins at the form's column 8, the screen's column 16.
  MoveScreen(15, 200);
  EXPECT_TRUE(form->Image15.Visible());
  MoveScreen(16, 200);
  ASSERT_TRUE(form->Image17.Visible());
  EXPECT_EQ(Mismatches({8, 92, 32, 32}, PictureAt(res::kLeftSettingsButtonHover, 8, 92, fw::clGray)), 0);

  // Over the status text the panel rises: a light line just inside its border, on screen.
  Move(at::kStatusText);
  ASSERT_EQ(form->Panel1.BevelInner(), fw::Bevel::bvRaised);
  EXPECT_TRUE(form->Image15.Visible());
  EXPECT_EQ(Mismatches({51, 96, 186, 1}, [](int, int) { return fw::clBtnHighlight; }), 0);
  Move(at::kLowBackground);
  EXPECT_EQ(form->Panel1.BevelInner(), fw::Bevel::bvNone);
  EXPECT_EQ(Mismatches({51, 96, 186, 1}, [](int, int) { return fw::clGray; }), 0);

  // Pressed on the hover look: the pressed look; released there: the click swaps the views.
  Move(at::kLeftButton);
  ASSERT_TRUE(form->Image17.Visible());
  driver->Press(1);
  ASSERT_TRUE(Until([&] { return form->Image19.Visible(); }));
  Settle();
  EXPECT_EQ(Mismatches({8, 92, 32, 32}, PictureAt(res::kLeftSettingsButtonPressed, 8, 92, fw::clGray)), 0);
  driver->Release(1);
  ASSERT_TRUE(Until([&] { return form->CheckBox1.Visible(); }));
  EXPECT_TRUE(form->Image17.Visible());
  EXPECT_FALSE(form->Panel1.Visible());
}

TEST_F(ScaledMainWindowTest, TheShutdownCountdownCentresTheScaledWindowAndCoversIt) {
  // Settings, "Auto Shutdown when disconnected", back, and a click on the status line.
  Click(at::kLeftButton, [&] { return form->CheckBox2.Visible(); });
  Click(at::kCheckBox2, [&] { return form->CheckBox2.Checked(); });
  ASSERT_TRUE(form->CheckBox2.Checked());
  Click(at::kLeftButton, [&] { return form->Panel1.Visible(); });
  Click(at::kStatusText, [&] { return form->Timer5.Enabled(); });
  ASSERT_TRUE(form->Timer5.Enabled());
  int ox = -1, oy = -1;
  ASSERT_TRUE(Until([&] { return driver->Origin(xid, ox, oy) && ox != 447 * kScale; }));
  // On the form's pixels: the centre to within one of them.
  EXPECT_NEAR(ox, (fltk_test::kScreenWidth - 289 * kScale) / 2, kScale);
  EXPECT_NEAR(oy, (fltk_test::kScreenHeight - 138 * kScale) / 2, kScale);

  // The first tick shows the black overlay over the first 137 rows; the last row is the
  // window's own background, black as well, and the title is in teal.
  ASSERT_TRUE(Until([&] { return form->Label5.Visible(); }));
  Settle();
  EXPECT_EQ(Mismatches({0, 0, 289, 30}, [](int, int) { return Color{}; }), 0);
  EXPECT_EQ(Mismatches({0, 137, 289, 1}, [](int, int) { return Color{}; }), 0);
  const Ink title = InkOf(form->Label5.ScreenRect(), [](Color c) { return c == kTeal; });
  ASSERT_GE(title.bottom, title.top);
  EXPECT_GT(title.Height(), 19);
  EXPECT_EQ(shutdown.Calls(), 0);
}

}  // namespace
}  // namespace uitest
