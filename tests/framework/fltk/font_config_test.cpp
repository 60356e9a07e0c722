// The program's own fontconfig configuration draws every pixel of the window's fonts as the
// system's configuration does, keeps the desktop's rendering settings from the X resources,
// and gives way to the system's configuration whenever the pinned faces are not where it
// looks. Each case runs the font probe in a process of its own (fontconfig's configuration
// is process-wide) on the tests' X server.
// gtest before Xlib, whose None macro would break gtest's headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/framework/fltk/x_session.h"

#ifndef QUORVANE_FONT_PROBE
#error "QUORVANE_FONT_PROBE names the probe program"
#endif

namespace {

constexpr const char* kPinnedDir = "/usr/share/fonts/truetype/liberation2";

struct ProbeResult {
  bool ran = false;
  std::string choice;  // "pinned" or "system"
  int fonts = 0;
  std::vector<std::string> faces;   // "family size bold file"
  std::vector<std::string> pixels;  // one row a line
};

// Runs the probe with `args`, `env` added to the environment ("NAME=value").
ProbeResult RunProbe(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  ProbeResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(QUORVANE_FONT_PROBE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;

  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  std::istringstream head(line);
  std::string choice, fonts;
  head >> choice >> fonts;
  if (choice.rfind("choice=", 0) != 0 || fonts.rfind("fonts=", 0) != 0) return result;
  result.choice = choice.substr(7);
  result.fonts = std::atoi(fonts.c_str() + 6);
  while (std::getline(lines, line)) {
    if (line.rfind("face=", 0) == 0)
      result.faces.push_back(line.substr(5));
    else
      result.pixels.push_back(line);
  }
  result.ran = !result.pixels.empty();
  return result;
}

// Pixels that differ between two images of the same size (all of them when the sizes differ).
std::size_t Differences(const ProbeResult& a, const ProbeResult& b) {
  if (a.pixels.size() != b.pixels.size()) return static_cast<std::size_t>(-1);
  std::size_t n = 0;
  for (std::size_t row = 0; row < a.pixels.size(); ++row) {
    const std::string &x = a.pixels[row], &y = b.pixels[row];
    if (x.size() != y.size()) return static_cast<std::size_t>(-1);
    for (std::size_t i = 0; i < x.size(); i += 6) n += x.compare(i, 6, y, i, 6) != 0;
  }
  return n;
}

// Pixels that are not the white background: the probe really drew text.
std::size_t Inked(const ProbeResult& r) {
  std::size_t n = 0;
  for (const std::string& row : r.pixels)
    for (std::size_t i = 0; i < row.size(); i += 6) n += row.compare(i, 6, "ffffff") != 0;
  return n;
}

// The system's own configuration, as the user would get by naming it.
const std::vector<std::string> kSystemConfig = {"FONTCONFIG_FILE=/etc/fonts/fonts.conf"};

class FontConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(kPinnedDir) + "/LiberationSans-Bold.ttf") ||
        !std::filesystem::exists(std::string(kPinnedDir) + "/LiberationSans-Regular.ttf"))
      GTEST_SKIP() << "fonts-liberation2 is not installed";
    ASSERT_NE(fltk_test::XSession::Current(), nullptr);
    ASSERT_TRUE(fltk_test::XSession::Current()->Running());
  }
};

TEST_F(FontConfigTest, PinnedFacesDrawEveryPixelAsTheSystemConfiguration) {
  const ProbeResult pinned = RunProbe({});
  const ProbeResult system = RunProbe({}, kSystemConfig);
  ASSERT_TRUE(pinned.ran);
  ASSERT_TRUE(system.ran);
  EXPECT_EQ(pinned.choice, "pinned");
  EXPECT_EQ(pinned.fonts, 2);  // the regular and the bold face, nothing else
  EXPECT_EQ(system.choice, "system");
  EXPECT_GT(system.fonts, 2);
  EXPECT_EQ(pinned.faces, system.faces);
  for (const std::string& face : pinned.faces) EXPECT_NE(face.find(kPinnedDir), std::string::npos) << face;
  EXPECT_GT(Inked(pinned), 5000u);
  EXPECT_EQ(Differences(pinned, system), 0u);
}

// Desktops publish antialiasing, hinting and subpixel order as Xft resources on the root
// window; Xft applies them to whichever configuration fontconfig has.
TEST_F(FontConfigTest, DesktopRenderingResourcesStillApply) {
  const ProbeResult plain = RunProbe({});
  Display* display = XOpenDisplay(fltk_test::XSession::Current()->Display().c_str());
  ASSERT_NE(display, nullptr);
  const char resources[] = "Xft.rgba:\trgb\nXft.hintstyle:\thintfull\nXft.lcdfilter:\tlcdlight\n";
  XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources), sizeof resources - 1);
  XSync(display, False);
  const ProbeResult pinned = RunProbe({});
  const ProbeResult system = RunProbe({}, kSystemConfig);
  XDeleteProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER);
  XCloseDisplay(display);
  ASSERT_TRUE(plain.ran && pinned.ran && system.ran);
  EXPECT_EQ(pinned.choice, "pinned");
  EXPECT_GT(Differences(plain, pinned), 1000u);  // subpixel colours instead of grey
  EXPECT_EQ(Differences(pinned, system), 0u);
}

// Wherever the pinned configuration cannot be made, the system's is used and draws the same.
TEST_F(FontConfigTest, FallsBackToTheSystemConfiguration) {
  const std::string onlyRegular = testing::TempDir() + "font-config-test-regular-only";
  std::filesystem::create_directories(onlyRegular);
  std::filesystem::copy_file(std::string(kPinnedDir) + "/LiberationSans-Regular.ttf",
                             onlyRegular + "/LiberationSans-Regular.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string emptyConfDir = testing::TempDir() + "font-config-test-empty-conf";
  std::filesystem::create_directories(emptyConfDir);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* choice;
    bool sameAsSystem;
  } cases[] = {
      {"faces elsewhere", {"--face-dir", "/nonexistent/fonts"}, {}, "system", true},
      {"bold face missing", {"--face-dir", onlyRegular}, {}, "system", true},
      {"no conf.d", {"--conf-dir", "/nonexistent/conf.d"}, {}, "system", true},
      {"user's FONTCONFIG_PATH", {}, {"FONTCONFIG_PATH=/etc/fonts"}, "system", true},
      // Without the system's rendering defaults (slight hinting) the glyphs change: the
      // identity above comes from the conf.d files taken in, not from luck.
      {"empty conf.d", {"--conf-dir", emptyConfDir}, {}, "pinned", false},
  };
  const ProbeResult system = RunProbe({}, kSystemConfig);
  ASSERT_TRUE(system.ran);
  for (const Case& c : cases) {
    const ProbeResult r = RunProbe(c.args, c.env);
    ASSERT_TRUE(r.ran) << c.what;
    EXPECT_EQ(r.choice, c.choice) << c.what;
    EXPECT_EQ(r.faces, system.faces) << c.what;
    if (r.choice == "system") {
      EXPECT_EQ(r.fonts, system.fonts) << c.what;
    }
    if (c.sameAsSystem) {
      EXPECT_EQ(Differences(r, system), 0u) << c.what;
    } else {
      EXPECT_GT(Differences(r, system), 0u) << c.what;
    }
  }
  std::filesystem::remove_all(onlyRegular);
  std::filesystem::remove_all(emptyConfDir);
}

}  // namespace
