// How the display is opened: the input method is there (typing reaches the edit box through
// it) with the C locale's data, and the directory that points Xlib at that data resolves C
// through its own files, then goes away with nothing left behind.
// gtest before Xlib, whose None macro would break gtest's headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/fltk/display.h"
#include "tests/framework/fltk/x_session.h"

extern XIC fl_xim_ic;  // FLTK's input context, made as it opens the display

namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemLocaleDir = "/usr/share/X11/locale";

class TemporaryDir {
 public:
  TemporaryDir() {
    std::string dir = (fs::temp_directory_path() / "quorvane-display-test-XXXXXX").string();
    if (mkdtemp(dir.data())) path_ = dir;
  }
  ~TemporaryDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// Whether Xlib, in a process of its own (it keeps a locale's data once loaded), supports the
// C locale with XLOCALEDIR set to `localeDir` (unset when empty).
bool XlibSupportsC(const std::string& localeDir) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (localeDir.empty())
      unsetenv("XLOCALEDIR");
    else
      setenv("XLOCALEDIR", localeDir.c_str(), 1);
    std::setlocale(LC_CTYPE, "C");
    _exit(XSupportsLocale() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(CLocaleDataDirTest, NamesTheCLocaleAtTheFirstLineOfEachFileAndLeavesNothingBehind) {
  TemporaryDir parent;
  ASSERT_FALSE(parent.path().empty());
  std::string made;
  {
    fw::fltk::CLocaleDataDir dir(parent.path().c_str(), kSystemLocaleDir);
    made = dir.path();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(fs::path(made).parent_path(), fs::path(parent.path()));
    EXPECT_EQ(FirstLine(fs::path(made) / "locale.alias"), "C:\tC");
    EXPECT_EQ(FirstLine(fs::path(made) / "locale.dir"), std::string(kSystemLocaleDir) + "/C/XLC_LOCALE\tC");
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    dir.Remove();
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(dir.path().empty());
  }
  {
    fw::fltk::CLocaleDataDir dir(parent.path().c_str(), kSystemLocaleDir);
    made = dir.path();
    ASSERT_FALSE(made.empty());
  }
  EXPECT_FALSE(fs::exists(made)) << "removed with the object";
  EXPECT_TRUE(fs::is_empty(parent.path()));
}

TEST(CLocaleDataDirTest, IsNotMadeWithoutAParentOrASystemDirectory) {
  TemporaryDir parent;
  ASSERT_FALSE(parent.path().empty());
  const std::string missing = parent.path() + "/missing";
  struct Case {
    const char* parent;
    const char* systemDir;
  };
  const Case cases[] = {
      {nullptr, kSystemLocaleDir},         // the user named a directory of their own
      {parent.path().c_str(), nullptr},    // no system locale data found
      {missing.c_str(), kSystemLocaleDir}  // the parent does not exist
  };
  for (const Case& c : cases) {
    fw::fltk::CLocaleDataDir dir(c.parent, c.systemDir);
    EXPECT_TRUE(dir.path().empty());
  }
  EXPECT_TRUE(fs::is_empty(parent.path()));
}

TEST(CLocaleDataDirTest, XlibResolvesCThroughTheDirectoryAheadOfTheSystems) {
  if (!fs::exists(fs::path(kSystemLocaleDir) / "C" / "XLC_LOCALE")) GTEST_SKIP() << "no Xlib locale data";
  TemporaryDir parent;
  ASSERT_FALSE(parent.path().empty());
  fw::fltk::CLocaleDataDir dir(parent.path().c_str(), kSystemLocaleDir);
  ASSERT_FALSE(dir.path().empty());
  EXPECT_TRUE(XlibSupportsC(""));
  EXPECT_TRUE(XlibSupportsC(dir.path()));
  // What the directory relies on: an alias there is taken before the system's files are
  // read. Aliased to a name no locale.dir knows, C is no longer supported.
  const fs::path elsewhere = fs::path(parent.path()) / "elsewhere";
  fs::create_directory(elsewhere);
  std::ofstream(elsewhere / "locale.alias") << "C:\tno_SUCH.LOCALE\n";
  EXPECT_FALSE(XlibSupportsC(elsewhere.string()));
}

TEST(OpenDisplayTest, OpensTheInputMethodUnderTheCLocaleAndPutsTheEnvironmentBack) {
  ASSERT_TRUE(fltk_test::XSession::Current() && fltk_test::XSession::Current()->Running());
  fw::fltk::OpenDisplay();
  ASSERT_NE(fl_xim_ic, nullptr) << "no input method: typed text would not reach the edit box";
  const char* imLocale = XLocaleOfIM(XIMOfIC(fl_xim_ic));
  ASSERT_NE(imLocale, nullptr);
  EXPECT_STREQ(imLocale, "C");
  EXPECT_EQ(std::getenv("XLOCALEDIR"), nullptr) << "the tests run without a directory of the user's";
}

}  // namespace
