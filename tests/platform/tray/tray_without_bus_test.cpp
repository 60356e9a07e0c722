// Without a usable session bus the item does nothing at all: no descriptor to watch, no
// error, no output, and above all no bus started on its behalf.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/tray/argb_pixmap.h"
#include "platform/tray/status_notifier_tray.h"
#include "tests/platform/linux/bus_fixture.h"

namespace qtest {
namespace {

// The processes whose parent is this one. As subreaper this process also inherits anything
// that a child started and left behind (a daemonised bus, say).
std::vector<int> Children() {
  std::vector<int> children;
  const std::string self = std::to_string(::getpid());
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* entry = ::readdir(proc)) {
    std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("PPid:", 0) == 0) {
        std::istringstream fields(line.substr(5));
        std::string parent;
        fields >> parent;
        if (parent == self) children.push_back(std::atoi(entry->d_name));
        break;
      }
    }
  }
  ::closedir(proc);
  return children;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct NoBusCase {
  const char* name;
  std::optional<std::string> address;  // DBUS_SESSION_BUS_ADDRESS, unset when empty
};

void PrintTo(const NoBusCase& c, std::ostream* out) {
  *out << c.name;
}

class TrayWithoutBusTest : public ::testing::TestWithParam<NoBusCase> {};

TEST_P(TrayWithoutBusTest, DoesNothingAndStartsNothing) {
  TempDir runtime("quorvane-tray-xdg");  // empty: no bus socket in it
  TempDir work("quorvane-tray-nobus");
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "disabled:", 1);
  if (GetParam().address) {
    std::string address = *GetParam().address;
    auto at = address.find("@WORK@");
    if (at != std::string::npos) address.replace(at, 6, work.path());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  } else {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  // A launcher found on PATH would leave a mark; so would one started by its full path,
  // through the process table below.
  const std::string marker = work.File("launched");
  {
    std::ofstream script(work.File("dbus-launch"));
    script << "#!/bin/sh\ntouch '" << marker << "'\n";
  }
  ::chmod(work.File("dbus-launch").c_str(), 0755);
  const std::string old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (work.path() + ":" + old_path).c_str(), 1);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  // Everything the item might print goes to a file for the length of its life.
  const std::string err_path = work.File("stderr");
  std::fflush(stderr);
  const int saved_err = ::dup(STDERR_FILENO);
  {
    std::FILE* err = std::fopen(err_path.c_str(), "w");
    ::dup2(::fileno(err), STDERR_FILENO);
    std::fclose(err);
  }
  int activations = 0;
  {
    platform::StatusNotifierTray tray(platform::ArgbPixmap{}, "Quorvane", [&] { ++activations; });
    tray.SetTooltip("Quorvane v1.0 ");
    tray.SetTooltip("00:12:34");
    tray.Process();
    EXPECT_EQ(tray.EventFd(), -1);
    EXPECT_EQ(tray.EventMask(), 0);
    EXPECT_EQ(tray.TimeoutUsec(), UINT64_MAX);
    EXPECT_EQ(tray.service_name(), "");
    EXPECT_EQ(tray.tooltip(), "00:12:34");
  }
  std::fflush(stderr);
  ::dup2(saved_err, STDERR_FILENO);
  ::close(saved_err);
  ::setenv("PATH", old_path.c_str(), 1);

  EXPECT_EQ(activations, 0);
  EXPECT_EQ(ReadFile(err_path), "");
  EXPECT_NE(::access(marker.c_str(), F_OK), 0) << "a session bus launcher was run";
  EXPECT_EQ(Children(), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Environments, TrayWithoutBusTest,
                         ::testing::Values(NoBusCase{"Disabled", "disabled:"},
                                           NoBusCase{"Unset", std::nullopt},
                                           NoBusCase{"AutolaunchOnly", "autolaunch:"},
                                           NoBusCase{"SocketMissing", "unix:path=@WORK@/no-such-bus"}),
                         [](const ::testing::TestParamInfo<NoBusCase>& param_info) {
                           return param_info.param.name;
                         });

}  // namespace
}  // namespace qtest
