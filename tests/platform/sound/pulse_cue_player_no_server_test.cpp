// Without a working sound server every cue is silent, quiet and returns; the
// player never starts a server of its own.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sound/pulse_cue_player.h"
#include "tests/platform/sound/sound_fixture.h"

namespace sound_test {
namespace {

// Three ways to have no server: no file at the path, a bound socket that does not listen, so
// connecting is refused, and a listening one whose backlog takes the connection but where nobody
// replies.
enum class Server { kNoSocket, kRefusing, kNeverAnswers };

class NoServerTest : public ::testing::TestWithParam<Server> {
 protected:
  // GoogleTest treats the TEST_P cases and the TEST_F one as separate suites, so this runs for
  // each and dir_ is a new directory each time.
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/quorvane-nosound-XXXXXX";
    dir_ = mkdtemp(pattern);
    for (const char* sub : {"/home", "/runtime"}) mkdir((dir_ + sub).c_str(), 0700);
    // Keeps the user's own client configuration, runtime socket and buses out of reach, so that a
    // real sound server on the machine is not found through them.
    setenv("HOME", (dir_ + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ + "/home/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_ + "/runtime").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-system-bus").c_str(), 1);
    std::filesystem::current_path(dir_);
    ToneFile tone;
    ASSERT_TRUE(WriteTone("cue.wav", tone));
  }
  static void TearDownTestSuite() {
    unsetenv("PULSE_SERVER");
    std::error_code ignored;
    // Leaves the directory before deleting it; the error code keeps a failed cleanup from
    // throwing.
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(dir_, ignored);
  }
  void TearDown() override {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
  }

  // A Unix socket at path, bound; listening (and never accepting) if listen.
  void MakeSocket(const std::string& path, bool listening) {
    socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that the zeroed address keeps a terminating null after the copied path.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (listening) {
      ASSERT_EQ(listen(socket_, 16), 0);
    }
  }

  static std::string dir_;
  int socket_ = -1;
};

std::string NoServerTest::dir_;

TEST_P(NoServerTest, CuesAreSilentQuietAndReturn) {
  // One path per case, native-0 to native-2: closing a socket leaves its file behind, and binding
  // to an existing path fails.
  const std::string path = dir_ + "/native-" + std::to_string(static_cast<int>(GetParam()));
  if (GetParam() != Server::kNoSocket) MakeSocket(path, GetParam() == Server::kNeverAnswers);
  setenv("PULSE_SERVER", ("unix:" + path).c_str(), 1);
  // The desktop's own settings: a short connect timeout and the retry interval.
  auto player = std::make_shared<platform::PulseCuePlayer>();
  StderrCapture output;
  // The lambda holds its own shared_ptr, so the player outlives this test if a call is stuck.
  EXPECT_TRUE(ReturnsInTime([player] {
    player->Play("cue.wav", false);
    player->Play("cue.wav", true);
    // Even rounds wait and odd ones do not, 15 of each.
    for (int i = 0; i < 30; ++i) player->Play("cue.wav", i % 2 == 0);
  }));
  EXPECT_EQ(output.Finish(), "");
}

INSTANTIATE_TEST_SUITE_P(PulseCuePlayer, NoServerTest,
                         ::testing::Values(Server::kNoSocket, Server::kRefusing, Server::kNeverAnswers),
                         [](const ::testing::TestParamInfo<Server>& param) {
                           switch (param.param) {
                             case Server::kNoSocket:
                               return "NoSocket";
                             case Server::kRefusing:
                               return "Refusing";
                             case Server::kNeverAnswers:
                               return "NeverAnswers";
                           }
                           return "Unknown";
                         });

// Runs once without a parameter, so GetParam must not be called here.
TEST_F(NoServerTest, NeverStartsASoundServer) {
  // libpulse never spawns a server for root, so only an ordinary user can see it.
  if (getuid() == 0) GTEST_SKIP() << "libpulse does not autospawn for root";
  // A client configuration that would spawn a "daemon" leaving a mark.
  const std::string mark = dir_ + "/spawned";
  const std::string daemon = dir_ + "/fake-daemon";
  ASSERT_TRUE(WriteBytes(daemon, "#!/bin/sh\ntouch '" + mark + "'\nexit 1\n"));
  // Without the execute bit the script could not run, and the mark would be missing whatever the
  // player did.
  chmod(daemon.c_str(), 0700);
  const std::string config = dir_ + "/client.conf";
  ASSERT_TRUE(WriteBytes(config, "autospawn = yes\ndaemon-binary = " + daemon + "\n"));
  setenv("PULSE_CLIENTCONFIG", config.c_str(), 1);
  // libpulse does not autospawn when a server is named, so the variable must be gone for this test
  // to prove anything.
  unsetenv("PULSE_SERVER");
  {
    // The inner scope destroys the player before the configuration is withdrawn and the mark
    // looked for.
    platform::PulseCuePlayer player;
    player.Play("cue.wav", true);
  }
  unsetenv("PULSE_CLIENTCONFIG");
  EXPECT_FALSE(std::filesystem::exists(mark));
}

}  // namespace
}  // namespace sound_test
