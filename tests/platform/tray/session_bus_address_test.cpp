// Which session bus the item may use, decided from the environment alone.
#include "platform/tray/session_bus_address.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "tests/platform/linux/bus_fixture.h"

namespace {

using platform::SessionBusAddress;

// A runtime directory whose "bus" is a listening socket, a plain file, or missing. Its name
// has a space and a '%' in it, which an address must escape.
class RuntimeDir {
 public:
  enum class Bus { kSocket, kFile, kMissing };
  explicit RuntimeDir(Bus bus) : dir_("quorvane tray%xdg") {
    if (bus == Bus::kFile) std::ofstream(dir_.File("bus")) << "not a socket";
    if (bus != Bus::kSocket) return;
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, dir_.File("bus").c_str(), sizeof addr.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
  ~RuntimeDir() {
    if (fd_ >= 0) ::close(fd_);
  }
  const char* path() const { return dir_.path().c_str(); }
  // The address D-Bus needs for the socket, escaped by hand here.
  std::string EscapedBusAddress() const {
    std::string out = "unix:path=";
    for (char c : dir_.File("bus")) {
      if (c == ' ') {
        out += "%20";
      } else if (c == '%') {
        out += "%25";
      } else {
        out += c;
      }
    }
    return out;
  }

 private:
  qtest::TempDir dir_;
  int fd_ = -1;
};

TEST(SessionBusAddressTest, TheAddressVariableDecidesWhenSet) {
  RuntimeDir runtime(RuntimeDir::Bus::kSocket);
  struct Case {
    const char* env;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"disabled:", std::nullopt},
      {"autolaunch:", std::nullopt},
      {"disabled:;autolaunch:", std::nullopt},
      {"unix:path=/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
      {"autolaunch:;unix:abstract=/tmp/dbus-x", "autolaunch:;unix:abstract=/tmp/dbus-x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    EXPECT_EQ(SessionBusAddress(c.env, runtime.path()), c.expected);
  }
}

TEST(SessionBusAddressTest, WithoutTheVariableOnlyAnExistingSocketCounts) {
  RuntimeDir with_socket(RuntimeDir::Bus::kSocket);
  EXPECT_EQ(SessionBusAddress(nullptr, with_socket.path()), with_socket.EscapedBusAddress());
  EXPECT_EQ(SessionBusAddress("", with_socket.path()), with_socket.EscapedBusAddress());

  RuntimeDir with_file(RuntimeDir::Bus::kFile);
  EXPECT_EQ(SessionBusAddress(nullptr, with_file.path()), std::nullopt);
  RuntimeDir empty(RuntimeDir::Bus::kMissing);
  EXPECT_EQ(SessionBusAddress(nullptr, empty.path()), std::nullopt);
  EXPECT_EQ(SessionBusAddress(nullptr, nullptr), std::nullopt);
  EXPECT_EQ(SessionBusAddress(nullptr, "relative/dir"), std::nullopt);
}

}  // namespace
