/*
 * Runs a private D-Bus system bus with mock services on it, as child processes of the test.
 * PrivateBus writes a configuration and points the environment at its own socket; mocks started
 * later inherit that environment and Control opens the system bus through it, so the bus must be
 * running before either is used. Spawn, Run and KillAndReap do the process work, and TempDir holds
 * the socket, the configuration and the logs. A mock counts as started once Control sees its name
 * on the bus.
 */
#include "tests/platform/linux/bus_fixture.h"

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace qtest {

namespace {

// Uses CLOCK_MONOTONIC, the clock of sd-bus's absolute timeouts, so WaitOnFd can subtract one from
// the other.
std::uint64_t NowUsec() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

// A result other than 0 stops the nftw walk, so the first entry that cannot be removed ends the
// cleanup.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return ::remove(path);
}

// The open policy lets a mock own any name and receive any call without a policy file for each
// service.
const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>@ADDRESS@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
)";

}  // namespace

TempDir::TempDir(const std::string& prefix) {
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the path is
  // kept after the call.
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  ::nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Returns the child's pid, which the caller must reap, or -1. argv must hold at least the program
// name, which is looked up on PATH. An empty log_path leaves the child with the test's own output.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log_path) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!log_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // Runs after stdout has been opened, so both streams share one open file and append to it
    // together.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  pid_t pid = -1;
  int r = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return r == 0 ? pid : -1;
}

int Run(const std::vector<std::string>& argv, const std::string& log_path) {
  pid_t pid = Spawn(argv, log_path);
  if (pid < 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal gives -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void KillAndReap(pid_t pid, int sig) {
  // kill() treats 0 and negative pids as process groups or as every process it may signal, so they
  // must not get through.
  if (pid <= 0) return;
  ::kill(pid, sig);
  // Waits without a limit. An interrupted wait is repeated, and any other error, such as having no
  // such child, ends the loop.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

PrivateBus::PrivateBus() : dir_("quorvane-bus"), runtime_dir_("quorvane-xdg") {
  address_ = "unix:path=" + dir_.File("system_bus_socket");
  std::string config = kBusConfig;
  // 9 is the length of "@ADDRESS@".
  config.replace(config.find("@ADDRESS@"), 9, address_);
  // The temporary stream closes at the end of this statement, so the file is complete before Start
  // hands it to the daemon.
  std::ofstream(dir_.File("bus.conf")) << config;
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  ::setenv("XDG_RUNTIME_DIR", runtime_dir_.path().c_str(), 1);
  // The daemon forks away from the process we start; as subreaper we get it back as our
  // child and can reap it after stopping it.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

PrivateBus::~PrivateBus() {
  Stop();
}

bool PrivateBus::Start() {
  if (pid_ > 0) return true;
  ::unlink(dir_.File("system_bus_socket").c_str());
  std::string log = dir_.File("dbus-daemon.log");
  std::string out = dir_.File("dbus-daemon.out");
  // The forking parent prints the address and the daemon's pid, then exits.
  int status = Run({"dbus-daemon", "--config-file=" + dir_.File("bus.conf"), "--fork", "--print-address=1",
                    "--print-pid=1"},
                   out);
  if (status != 0) return false;
  std::ifstream printed(out);
  std::string line;
  // Spawn appends, so after a restart the file still holds the earlier output. The last line made
  // up of digits alone wins, which is the newest pid.
  while (std::getline(printed, line)) {
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) pid_ = std::stoi(line);
  }
  return pid_ > 0;
}

void PrivateBus::Stop() {
  if (pid_ <= 0) return;
  KillAndReap(pid_, SIGTERM);
  // Forgetting the pid keeps a second Stop or the destructor from signalling a process that has
  // since been given the same number.
  pid_ = -1;
}

MockService::MockService(const PrivateBus& bus, std::string template_name, std::string bus_name)
    : bus_(bus), template_(std::move(template_name)), name_(std::move(bus_name)) {
  // Uses the member, because the parameter has already been moved from.
  log_ = bus_.dir().File(template_ + ".log");
}

MockService::~MockService() {
  Kill(SIGKILL);
}

bool MockService::Start() {
  if (pid_ > 0) return true;
  // Debian's python3-dbusmock lives with the system interpreter, which may not be the
  // python3 found first on PATH. Its output goes to a file: a pipe nobody reads fills up
  // and the mock stops answering.
  pid_ = Spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "-t", template_}, log_);
  // A successful spawn does not mean the service is ready, hence the wait of up to 20 seconds for
  // its name. If that fails, pid_ stays set so that Kill can still end the process.
  if (pid_ < 0) return false;
  Control control;
  return control.ok() && control.WaitForName(name_, true, std::chrono::seconds(20));
}

void MockService::Kill(int sig) {
  if (pid_ <= 0) return;
  KillAndReap(pid_, sig);
  pid_ = -1;
}

// A stopped mock keeps its connection but does not answer. Resume it before calling Kill with
// SIGTERM: the signal stays pending while the process is stopped, and Kill would keep waiting.
void MockService::Pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void MockService::Resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

Control::Control() {
  if (sd_bus_open_system(&bus_) < 0) bus_ = nullptr;
}

Control::~Control() {
  if (bus_ != nullptr) sd_bus_close_unref(bus_);
}

bool Control::WaitForName(const std::string& name, bool owned, std::chrono::milliseconds limit) {
  std::string rule =
      "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" + name + "'";
  sd_bus_slot* slot = nullptr;
  // Subscribed before the first query, so a change between the query and the wait still wakes the
  // loop. The signal is just a wake-up; the answer comes from NameHasOwner, and a failed call
  // counts as no owner.
  if (sd_bus_add_match(bus_, &slot, rule.c_str(), nullptr, nullptr) < 0) return false;
  auto deadline = std::chrono::steady_clock::now() + limit;
  bool result = false;
  for (;;) {
    sd_bus_message* reply = nullptr;
    int has = 0;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", nullptr, &reply, "s", name.c_str()) >= 0) {
      sd_bus_message_read(reply, "b", &has);
      sd_bus_message_unref(reply);
    }
    if ((has != 0) == owned) {
      result = true;
      break;
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    // Empties the queue before sleeping, as each call handles at most one message.
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
    sd_bus_wait(bus_, static_cast<std::uint64_t>(left));
  }
  sd_bus_slot_unref(slot);
  return result;
}

void WaitOnFd(int fd, int events, std::uint64_t wake_usec, std::chrono::steady_clock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // The cast drops fractions, so 0.4 ms left would become 0 and make the caller spin; adding 1
  // rounds it up. A deadline in the past gives 0.
  long long ms = std::max<long long>(0, left.count() + 1);
  if (wake_usec != UINT64_MAX) {
    std::uint64_t now = NowUsec();
    // Rounds up, so that 1 microsecond becomes 1 ms and poll does not return before the wake time.
    // UINT64_MAX stands for no wake time.
    long long until_wake = wake_usec <= now ? 0 : static_cast<long long>((wake_usec - now + 999) / 1000);
    ms = std::min(ms, until_wake);
  }
  // With a negative fd, poll is given no descriptors and simply sleeps for the computed time.
  pollfd p{fd, static_cast<short>(events), 0};
  ::poll(&p, fd >= 0 ? 1 : 0, static_cast<int>(ms));
}

}  // namespace qtest
