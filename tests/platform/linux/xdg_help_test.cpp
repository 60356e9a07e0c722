// Finding the help page and handing it to the desktop's viewer.
#include "platform/linux/xdg_help.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/platform/linux/bus_fixture.h"

namespace qtest {
namespace {

// Runs the test body in another working directory and comes back afterwards.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) {
    char buf[4096];
    old_ = ::getcwd(buf, sizeof buf) != nullptr ? buf : "/";
    ok_ = ::chdir(dir.c_str()) == 0;
  }
  ~InDirectory() { (void)!::chdir(old_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

void Touch(const std::string& path) {
  std::ofstream(path) << "<html></html>\n";
}

TEST(XdgHelp, LooksInTheCurrentDirectoryFirstThenTheDataDirectory) {
  TempDir root("quorvane-help");
  std::string work = root.File("work dir");
  std::string data = root.File("data");
  ::mkdir(work.c_str(), 0755);
  ::mkdir(data.c_str(), 0755);
  InDirectory in(work);
  ASSERT_TRUE(in.ok());
  platform::XdgHelp help(data);

  EXPECT_EQ(help.Resolve("Quorv.hlp"), "");
  Touch(data + "/quorvane-help.html");
  EXPECT_EQ(help.Resolve("Quorv.hlp"), data + "/quorvane-help.html");
  Touch(work + "/quorvane-help.html");
  EXPECT_EQ(help.Resolve("Quorv.hlp"), work + "/quorvane-help.html");
  EXPECT_EQ(help.Resolve("QUORV.HLP"), work + "/quorvane-help.html");
  EXPECT_EQ(help.Resolve("Other.hlp"), "");
  EXPECT_EQ(help.Resolve(nullptr), "");

  // Something that is not a readable file does not count as the page.
  ::unlink((work + "/quorvane-help.html").c_str());
  ::mkdir((work + "/quorvane-help.html").c_str(), 0755);
  EXPECT_EQ(help.Resolve("Quorv.hlp"), data + "/quorvane-help.html");
}

TEST(XdgHelp, HandsThePageToTheViewerAsOneArgument) {
  TempDir root("quorvane-help");
  std::string bin = root.File("bin");
  std::string pages = root.File("pages with spaces");
  std::string seen = root.File("argv.txt");
  ::mkdir(bin.c_str(), 0755);
  ::mkdir(pages.c_str(), 0755);
  Touch(pages + "/quorvane-help.html");
  // A stand-in viewer that writes its arguments, one a line, after their count.
  std::string viewer = bin + "/xdg-open";
  std::ofstream(viewer) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" << seen
                        << ".tmp' && mv '" << seen << ".tmp' '" << seen << "'\n";
  ::chmod(viewer.c_str(), 0755);
  std::string old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
  ::setenv("PATH", (bin + ":" + old_path).c_str(), 1);
  InDirectory in(root.path());
  ASSERT_TRUE(in.ok());

  platform::XdgHelp help(pages);
  help.Open("Quorv.hlp", platform::HELP_CONTENTS, 0);

  // The viewer runs on its own; wait for what it writes, with a deadline.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::access(seen.c_str(), R_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::setenv("PATH", old_path.c_str(), 1);
  std::stringstream text;
  text << std::ifstream(seen).rdbuf();
  EXPECT_EQ(text.str(), "1\n" + pages + "/quorvane-help.html\n");
}

}  // namespace
}  // namespace qtest
