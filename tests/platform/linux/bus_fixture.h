#pragma once
// Test peers on a private system bus: a dbus-daemon of our own and python-dbusmock
// services on it. Nothing here touches the machine's real buses.
#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qtest {

// A fresh directory, removed with everything in it.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "quorvane-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Starts argv with stdout and stderr sent to log_path (or inherited when empty).
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log_path = "");
// Runs argv to its end; returns its exit status, or -1.
int Run(const std::vector<std::string>& argv, const std::string& log_path = "");
// Sends sig and reaps the process.
void KillAndReap(pid_t pid, int sig = SIGTERM);

// Points the process at a private bus and away from any session bus. The address is fixed
// from construction, so a test can let clients look for the bus before it exists and can
// restart the daemon at the same place.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool Start();
  void Stop();
  bool running() const { return pid_ > 0; }
  const std::string& address() const { return address_; }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  TempDir runtime_dir_;
  std::string address_;
  pid_t pid_ = -1;
};

// A python-dbusmock template (networkmanager, logind) serving on the private bus.
class MockService {
 public:
  MockService(const PrivateBus& bus, std::string template_name, std::string bus_name);
  ~MockService();
  MockService(const MockService&) = delete;
  MockService& operator=(const MockService&) = delete;

  // Starts the mock and waits until it owns its name.
  bool Start();
  void Kill(int sig = SIGKILL);
  void Pause();   // SIGSTOP: alive on the bus but answering nothing
  void Resume();  // SIGCONT: answering again, the calls queued meanwhile first
  pid_t pid() const { return pid_; }

 private:
  const PrivateBus& bus_;
  std::string template_;
  std::string name_;
  std::string log_;
  pid_t pid_ = -1;
};

// The test's own client connection, for driving the mocks.
class Control {
 public:
  Control();
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  sd_bus* bus() const { return bus_; }
  bool ok() const { return bus_ != nullptr; }

  // Waits (on the bus's own signals) until name is owned, or not, or the deadline passes.
  bool WaitForName(const std::string& name, bool owned, std::chrono::milliseconds limit);

 private:
  sd_bus* bus_ = nullptr;
};

// Waits until fd shows one of events, the absolute CLOCK_MONOTONIC time wake_usec comes
// or the deadline passes, whichever is first.
void WaitOnFd(int fd, int events, std::uint64_t wake_usec, std::chrono::steady_clock::time_point deadline);

// Drives a bus client the way the GUI loop does (Process(), then a poll on EventFd() for
// EventMask() until TimeoutUsec()) until done() holds or the limit passes.
template <typename Loop>
bool PumpUntil(Loop& loop, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    loop.Process();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    WaitOnFd(loop.EventFd(), loop.EventMask(), loop.TimeoutUsec(), deadline);
  }
}

}  // namespace qtest
