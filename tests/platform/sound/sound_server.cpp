#include "tests/platform/sound/sound_server.h"

#include <fcntl.h>
#include <pulse/simple.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace sound_test {
namespace {

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

SoundServer::SoundServer() {
  char pattern[] = "/tmp/quorvane-sound-XXXXXX";
  if (mkdtemp(pattern) != nullptr) dir_ = pattern;
  for (const char* sub : {"/home", "/runtime", "/files"}) mkdir((dir_ + sub).c_str(), 0700);
}

SoundServer::~SoundServer() {
  Kill();
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

bool SoundServer::Available() {
  return !FindOnPath("pulseaudio").empty();
}

void SoundServer::ExportEnvironment() const {
  setenv("HOME", (dir_ + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir_ + "/home/.config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (dir_ + "/runtime").c_str(), 1);
  setenv("PULSE_SERVER", Address().c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-system-bus").c_str(), 1);
  unsetenv("PULSE_SINK");
}

std::string SoundServer::Start() {
  if (dir_.empty()) return "no temporary directory";
  const std::string binary = FindOnPath("pulseaudio");
  if (binary.empty()) return "pulseaudio is not installed";
  std::vector<std::string> env = {"HOME=" + dir_ + "/home",
                                  "XDG_CONFIG_HOME=" + dir_ + "/home/.config",
                                  "XDG_RUNTIME_DIR=" + dir_ + "/runtime",
                                  "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                  "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + dir_ + "/no-system-bus",
                                  "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {
      binary,
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--use-pid-file=no",
      "--realtime=no",
      "--high-priority=no",
      "--log-target=stderr",
      "-L",
      "module-null-sink sink_name=rec rate=" + std::to_string(kRate) + " channels=1 format=float32le",
      "-L",
      "module-native-protocol-unix auth-anonymous=1 socket=" + dir_ + "/native"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string log = dir_ + "/pulseaudio.log";
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls until exec. The daemon dies with the thread
    // that started it (the test's main thread), so a test that crashes leaves
    // no server behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (pid_ < 0) {
    pid_ = -1;
    return "cannot start pulseaudio";
  }
  stop_ = false;
  streaming_ = false;
  keepAlive_ = std::thread([this] { KeepAlive(); });
  // A slow, loaded machine may need seconds to bring the daemon up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!streaming_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      Kill();
      return "pulseaudio exited at start:\n" + Log();
    }
    if (std::chrono::steady_clock::now() > deadline) {
      Kill();
      return "pulseaudio did not come up:\n" + Log();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

void SoundServer::Kill() {
  stop_ = true;
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (keepAlive_.joinable()) keepAlive_.join();
}

void SoundServer::Freeze() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void SoundServer::Thaw() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void SoundServer::KeepAlive() {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kRate, 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(20000, &spec));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  const std::string server = Address();
  pa_simple* stream = nullptr;
  while (stream == nullptr && !stop_) {
    stream = pa_simple_new(server.c_str(), "keep-alive", PA_STREAM_PLAYBACK, nullptr, "silence", &spec,
                           nullptr, &attr, nullptr);
    if (stream == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Silence in 5 ms pieces; the stream's small target length keeps the sink's
  // latency, and so the cut-off point of every cue, small.
  const std::vector<float> silence(kRate / 200, 0.0f);
  while (!stop_) {
    if (pa_simple_write(stream, silence.data(), silence.size() * sizeof(float), nullptr) < 0) break;
    streaming_ = true;
  }
  if (stream != nullptr) pa_simple_free(stream);
}

std::string SoundServer::Log() const {
  std::ifstream in(dir_ + "/pulseaudio.log");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace sound_test
