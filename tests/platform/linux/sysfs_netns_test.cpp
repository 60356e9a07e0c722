// The counters on a real kernel interface: a veth pair named ppp0 in a network namespace
// of its own, its peer in a second one, and traffic between them. Needs root and network
// namespaces; skipped otherwise. Everything lives in namespaces that vanish with the
// forked child, so the machine's own network is never touched.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/linux/sysfs_stat_key.h"
#include "tests/platform/linux/bus_fixture.h"

namespace qtest {
namespace {

struct Sample {
  char error[96] = {};
  long long tx_before = -1, rx_before = -1, tx_after = -1, rx_after = -1;
};

long long ReadCounter(platform::SysfsStatKey& key, const char* name) {
  std::uint8_t data[8];
  std::uint32_t size = sizeof data;
  if (key.QueryValue(name, data, &size) != platform::kStatSuccess) return -1;
  unsigned long long value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | data[i];
  return static_cast<long long>(value);
}

// Waits for a condition the kernel brings about, polling with a deadline.
template <typename Done>
bool WaitFor(Done done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Runs in the forked child, inside fresh network and mount namespaces.
const char* EnterNamespaces(const std::string& root);

const char* Measure(const std::string& root, Sample* sample) {
  if (const char* failed = EnterNamespaces(root)) return failed;
  std::string sys = root + "/sys";

  // The peer's namespace is held by a second child until this one closes the pipe.
  int hold[2], ready[2];
  if (::pipe(hold) != 0 || ::pipe(ready) != 0) return "pipe";
  pid_t peer = ::fork();
  if (peer == 0) {
    ::close(hold[1]);
    char byte = ::unshare(CLONE_NEWNET) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(hold[0], &byte, 1);
    ::_exit(0);
  }
  ::close(hold[0]);
  char byte = 0;
  if (::read(ready[0], &byte, 1) != 1 || byte != 'y') return "peer namespace";
  std::string ns = std::to_string(peer);

  const char* failed = nullptr;
  const std::vector<std::vector<std::string>> setup = {
      {"ip", "link", "add", "ppp0", "type", "veth", "peer", "name", "qvpeer"},
      {"ip", "link", "set", "qvpeer", "netns", ns},
      {"nsenter", "-t", ns, "-n", "ip", "addr", "add", "10.211.7.2/24", "dev", "qvpeer"},
      {"nsenter", "-t", ns, "-n", "ip", "link", "set", "qvpeer", "up"},
      {"ip", "addr", "add", "10.211.7.1/24", "dev", "ppp0"},
      {"ip", "link", "set", "ppp0", "up"},
  };
  for (const auto& command : setup) {
    if (Run(command) != 0) {
      failed = "ip setup";
      break;
    }
  }

  if (failed == nullptr) {
    platform::SysfsStatKey key({[] { return 1u; }, [] { return std::vector<std::string>{"ppp0"}; }}, root);
    key.Open(platform::kStatsKey);
    sample->tx_before = ReadCounter(key, platform::kBytesXmit);
    sample->rx_before = ReadCounter(key, platform::kBytesRecvd);
    WaitFor([&] {
      std::ifstream state(sys + "/class/net/ppp0/operstate");
      std::string word;
      return (state >> word) && word == "up";
    });
    // Datagrams to a closed port: the peer answers each with ICMP port unreachable, so
    // both directions carry traffic.
    int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    ::inet_pton(AF_INET, "10.211.7.2", &to.sin_addr);
    char payload[200] = {};
    WaitFor([&] {
      ::sendto(sock, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      sample->tx_after = ReadCounter(key, platform::kBytesXmit);
      sample->rx_after = ReadCounter(key, platform::kBytesRecvd);
      return sample->tx_after > sample->tx_before && sample->rx_after > sample->rx_before;
    });
    ::close(sock);
  }
  ::close(hold[1]);
  ::waitpid(peer, nullptr, 0);
  return failed;
}

// Runs measure(root, &result) in a forked child and hands its result back; the result is a
// plain struct whose `error` names the step that failed.
template <typename Result>
bool RunInChild(const std::string& root, const char* (*measure)(const std::string&, Result*),
                Result* result) {
  int out[2];
  if (::pipe(out) != 0) return false;
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    Result sample;
    const char* failed = measure(root, &sample);
    if (failed != nullptr) std::strncpy(sample.error, failed, sizeof sample.error - 1);
    (void)!::write(out[1], &sample, sizeof sample);
    ::_exit(0);
  }
  ::close(out[1]);
  ssize_t got = ::read(out[0], result, sizeof *result);
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return got == static_cast<ssize_t>(sizeof *result);
}

// A sysfs of a fresh network namespace under the test's root: the key reads it there.
const char* EnterNamespaces(const std::string& root) {
  if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return "unshare";
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "private mounts";
  std::string sys = root + "/sys";
  ::mkdir(sys.c_str(), 0755);
  if (::mount("sysfs", sys.c_str(), "sysfs", 0, nullptr) != 0) return "mount sysfs";
  return nullptr;
}

TEST(SysfsStatKeyNetns, CountersMoveWithRealTrafficOnPpp0) {
  if (qtest::Run({"unshare", "-n", "true"}) != 0)
    GTEST_SKIP() << "network namespaces are not available (needs root)";
  TempDir root("quorvane-netns");
  Sample sample;
  ASSERT_TRUE(RunInChild(root.path(), &Measure, &sample));
  ASSERT_STREQ(sample.error, "");
  EXPECT_GE(sample.tx_before, 0);
  EXPECT_GE(sample.rx_before, 0);
  EXPECT_GT(sample.tx_after, sample.tx_before);
  EXPECT_GT(sample.rx_after, sample.rx_before);
}

// What the key read while ppp0 went away and came back under the same name, each read
// at a time of the key's manual clock.
struct Reopen {
  char error[96] = {};
  long long up = -1;       // t = 0, the first interface
  long long gone = -1;     // t = 0, after it was deleted
  long long still = -1;    // t = 1000, a retry while the name is free
  long long early = -1;    // t = 1999, the name back, before the next retry is due
  long long back = -1;     // t = 2000
  long long rx_back = -1;  // t = 2000
};

const char* WatchReopen(const std::string& root, Reopen* r) {
  if (const char* failed = EnterNamespaces(root)) return failed;
  const std::vector<std::string> add = {"ip",   "link", "add",  "ppp0",  "type",
                                        "veth", "peer", "name", "qvpeer"};
  if (Run(add) != 0) return "ip link add";
  std::uint64_t now = 0;
  platform::SysfsStatKey key({[] { return 1u; }, [] { return std::vector<std::string>{"ppp0"}; }}, root,
                             [&] { return now; });
  key.Open(platform::kStatsKey);
  r->up = ReadCounter(key, platform::kBytesXmit);
  // As pppd's interface between two calls: deleted, then made again under the name.
  if (Run({"ip", "link", "del", "ppp0"}) != 0) return "ip link del";
  r->gone = ReadCounter(key, platform::kBytesXmit);
  now = 1000;
  r->still = ReadCounter(key, platform::kBytesXmit);
  if (Run(add) != 0) return "ip link add again";
  now = 1999;
  r->early = ReadCounter(key, platform::kBytesXmit);
  now = 2000;
  r->back = ReadCounter(key, platform::kBytesXmit);
  r->rx_back = ReadCounter(key, platform::kBytesRecvd);
  return nullptr;
}

TEST(SysfsStatKeyNetns, Ppp0ComingBackUnderItsNameIsReadAgainWithinASecond) {
  if (qtest::Run({"unshare", "-n", "true"}) != 0)
    GTEST_SKIP() << "network namespaces are not available (needs root)";
  TempDir root("quorvane-netns");
  Reopen r;
  ASSERT_TRUE(RunInChild(root.path(), &WatchReopen, &r));
  ASSERT_STREQ(r.error, "");
  EXPECT_GE(r.up, 0);
  EXPECT_EQ(r.gone, -1);
  EXPECT_EQ(r.still, -1);
  EXPECT_EQ(r.early, -1);
  EXPECT_GE(r.back, 0);
  EXPECT_GE(r.rx_back, 0);
}

}  // namespace
}  // namespace qtest
