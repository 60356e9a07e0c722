/*
 * Runs a private PulseAudio, or PipeWire with its own bus, session manager and pulse server, in a
 * temporary directory, and lets tests freeze, thaw or kill it. Starting spawns the processes,
 * waits until the server accepts a stream and, if the setup asks for it, has a thread play silence
 * so that the sink stays awake. The start methods return a problem text, empty on success. Process
 * ids are kept in starting order, which killing and freezing rely on. The processes append their
 * output to one log, which is quoted when a start fails.
 */
#include "tests/platform/sound/sound_server.h"

#include <fcntl.h>
#include <pulse/simple.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace sound_test {
namespace {

using Clock = std::chrono::steady_clock;

// Searches this process's PATH, not the shorter one that the children get. It runs before the
// fork, because building strings allocates memory, which a forked child may not do here.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::vector<std::string> Programs(const ServerSetup& setup) {
  if (setup.kind == ServerSetup::Kind::kPulseAudio) return {"pulseaudio"};
  return {"dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse", "pactl"};
}

// The pointers refer into the given strings, which must stay alive and unchanged until execve. The
// closing null marks the end of the array for it.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Forks and execs args[0] from PATH with env, output appended to log. Only
// async-signal-safe calls happen in the child until exec. The child dies with the thread
// that started it (the test's main thread), so a test that crashes leaves no server behind.
pid_t SpawnProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& log) {
  const std::string binary = FindOnPath(args[0]);
  if (binary.empty()) return -1;
  std::vector<std::string> argvStrings = args;
  std::vector<std::string> envStrings = env;
  std::vector<char*> argv = Pointers(argvStrings);
  std::vector<char*> envp = Pointers(envStrings);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come. A changed parent id
    // reveals that case, and the child ends itself.
    if (getppid() != parent) _exit(127);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execve(binary.c_str(), argv.data(), envp.data());
    // Reached only when execve failed. The caller still gets a valid pid, so such a failure shows
    // up later as an exit status of 127, not as the -1 of a missing binary or a failed fork.
    _exit(127);
  }
  return pid;
}

}  // namespace

// Reads comma-separated words: "pipewire,suspend,quantum=256" selects PipeWire, a suspending sink
// and a quantum of 256. An unset variable leaves the defaults, empty words are skipped, and of two
// server names the later wins. On an unknown word, setup keeps what was read up to there.
bool ServerSetup::FromEnvironment(ServerSetup& setup, std::string& problem) {
  setup = {};
  const char* value = std::getenv("QUORVANE_SOUND_TEST_SERVER");
  std::istringstream words(value != nullptr ? value : "");
  for (std::string word; std::getline(words, word, ',');) {
    if (word == "pulseaudio") {
      setup.kind = Kind::kPulseAudio;
    } else if (word == "pipewire") {
      setup.kind = Kind::kPipeWire;
    } else if (word == "no-keep-alive") {
      setup.keepAlive = false;
    } else if (word == "suspend") {
      setup.suspendOnIdle = true;
    } else if (word.rfind("quantum=", 0) == 0 && word.size() > 8 &&
               word.find_first_not_of("0123456789", 8) == std::string::npos && word.size() < 14) {
      setup.quantum = std::stoi(word.substr(8));
    } else if (!word.empty()) {
      problem = "QUORVANE_SOUND_TEST_SERVER: unknown word \"" + word + "\"";
      return false;
    }
  }
  return true;
}

std::string ServerSetup::Describe() const {
  std::string text = kind == Kind::kPulseAudio ? "PulseAudio" : "PipeWire's pulse server";
  text += keepAlive ? ", keep-alive stream" : ", no keep-alive stream";
  if (suspendOnIdle) text += ", sink suspends when idle";
  if (quantum > 0) text += ", quantum " + std::to_string(quantum);
  return text;
}

SoundServer::SoundServer(ServerSetup setup) : setup_(setup) {
  // mkdtemp fills in the Xs in place, so the pattern must be a writable array. If it fails, dir_
  // stays empty and Start reports that. The directory lasts as long as the object, so the address
  // stays the same over restarts.
  char pattern[] = "/tmp/quorvane-sound-XXXXXX";
  if (mkdtemp(pattern) != nullptr) dir_ = pattern;
  for (const char* sub : {"/home", "/runtime", "/files"}) mkdir((dir_ + sub).c_str(), 0700);
}

SoundServer::~SoundServer() {
  // The processes must be gone before their directory is removed, or they could still write into
  // it.
  Kill();
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::string SoundServer::Missing(const ServerSetup& setup) {
  std::string missing;
  for (const std::string& program : Programs(setup)) {
    if (FindOnPath(program).empty()) missing += (missing.empty() ? "" : ", ") + program;
  }
  return missing.empty() ? "" : missing + " not installed";
}

// These paths must agree with the servers' own: pipewire-pulse puts its socket under
// XDG_RUNTIME_DIR, and PulseAudio is given its path as a module argument. WaitForPulseProtocol
// looks for the same files.
std::string SoundServer::Address() const {
  if (setup_.kind == ServerSetup::Kind::kPipeWire) return "unix:" + dir_ + "/runtime/pulse/native";
  return "unix:" + dir_ + "/native";
}

// This is the whole environment of a spawned process, since execve passes on nothing else. A
// variable that a server needs must be added here.
std::vector<std::string> SoundServer::Environment() const {
  return {"HOME=" + dir_ + "/home", "XDG_CONFIG_HOME=" + dir_ + "/home/.config",
          "XDG_RUNTIME_DIR=" + dir_ + "/runtime",
          // PipeWire's session manager needs a session bus; a private one, never the user's.
          "DBUS_SESSION_BUS_ADDRESS=" + (setup_.kind == ServerSetup::Kind::kPipeWire
                                             ? "unix:path=" + dir_ + "/session-bus"
                                             : std::string("disabled:")),
          "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + dir_ + "/no-system-bus", "PULSE_SERVER=" + Address(),
          "PATH=/usr/bin:/bin"};
}

// Points this process, and the pactl commands it runs through popen, at the private server.
// Changing the environment is not thread-safe, so call this before any player or the keep-alive
// thread starts.
void SoundServer::ExportEnvironment() const {
  setenv("HOME", (dir_ + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir_ + "/home/.config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (dir_ + "/runtime").c_str(), 1);
  setenv("PULSE_SERVER", Address().c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-system-bus").c_str(), 1);
  // libpulse would otherwise send streams that name no device to the sink named there instead of
  // the default one.
  unsetenv("PULSE_SINK");
}

bool SoundServer::Spawn(const std::vector<std::string>& args) {
  const pid_t pid = SpawnProcess(args, Environment(), dir_ + "/server.log");
  if (pid < 0) return false;
  pids_.push_back(pid);
  return true;
}

// For commands that finish by themselves: it blocks until the exit and counts only status 0 as
// success. The pid is not added to pids_, so Kill and Freeze never touch it.
bool SoundServer::Run(const std::vector<std::string>& args) const {
  const pid_t pid = SpawnProcess(args, Environment(), dir_ + "/server.log");
  if (pid < 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string SoundServer::Start() {
  if (dir_.empty()) return "no temporary directory";
  const std::string missing = Missing(setup_);
  if (!missing.empty()) return missing;
  const std::string problem =
      setup_.kind == ServerSetup::Kind::kPulseAudio ? StartPulseAudio() : StartPipeWire();
  if (!problem.empty()) {
    Kill();
    return problem;
  }
  if (!setup_.keepAlive) return {};
  return StartKeepAlive();
}

// Also called on its own, to wake a suspending sink for a while. It returns only after the
// thread's first successful write. On a timeout the servers are killed as well, which frees a
// thread blocked on them so that it can be joined.
std::string SoundServer::StartKeepAlive() {
  if (keepAlive_.joinable()) return {};
  // Kill and StopKeepAlive leave stop_ set, so it must be cleared before the new thread reads it.
  stop_ = false;
  streaming_ = false;
  keepAlive_ = std::thread([this] { KeepAlive(); });
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (!streaming_) {
    if (Clock::now() > deadline) {
      Kill();
      return "the keep-alive stream did not start:\n" + Log();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

void SoundServer::StopKeepAlive() {
  stop_ = true;
  if (keepAlive_.joinable()) keepAlive_.join();
}

std::string SoundServer::StartPulseAudio() {
  // With -n no default script is loaded, so the modules listed here are all there is and "rec" is
  // the only sink. Without daemonizing, the forked pid is the server itself, which Kill needs.
  std::vector<std::string> args = {
      "pulseaudio",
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
  if (setup_.suspendOnIdle) {
    args.insert(args.end(), {"-L", "module-suspend-on-idle timeout=1"});
  }
  if (!Spawn(args)) return "cannot start pulseaudio";
  return WaitForPulseProtocol("pulseaudio");
}

// Each process is started once the socket it connects to exists. One deadline of 30 seconds covers
// the bus, the daemon and the choice of the default sink, while WaitForPulseProtocol has its own.
// The loops try before they look at the clock, so a late step still gets one attempt.
std::string SoundServer::StartPipeWire() {
  // What a killed instance left behind would refuse the new one its sockets.
  std::error_code ignored;
  for (const char* stale :
       {"/runtime/pulse", "/runtime/pipewire-0", "/runtime/pipewire-0.lock", "/session-bus"}) {
    std::filesystem::remove_all(dir_ + stale, ignored);
  }
  if (!Spawn({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + dir_ + "/session-bus"})) {
    return "cannot start dbus-daemon";
  }
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (access((dir_ + "/session-bus").c_str(), F_OK) != 0) {
    if (Clock::now() > deadline) return "the session bus did not come up:\n" + Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Setting default, minimum and maximum to one value pins the quantum, so a client's latency
  // request cannot change it. The file must exist before pipewire starts, as it is read then.
  if (setup_.quantum > 0) {
    const std::string conf = dir_ + "/home/.config/pipewire/pipewire.conf.d";
    std::filesystem::create_directories(conf, ignored);
    const std::string q = std::to_string(setup_.quantum);
    std::ofstream(conf + "/quantum.conf")
        << "context.properties = { default.clock.quantum = " << q << " default.clock.min-quantum = " << q
        << " default.clock.max-quantum = " << q << " }\n";
  }
  if (!Spawn({"pipewire"})) return "cannot start pipewire";
  // Its clients give up at once when it does not answer yet.
  while (access((dir_ + "/runtime/pipewire-0").c_str(), F_OK) != 0) {
    if (Clock::now() > deadline) return "pipewire did not come up:\n" + Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!Spawn({"wireplumber"})) return "cannot start wireplumber";
  // This must stay the last process spawned: Answering takes the last pid for the pulse server.
  if (!Spawn({"pipewire-pulse"})) return "cannot start pipewire-pulse";
  std::string problem = WaitForPulseProtocol("pipewire-pulse");
  if (!problem.empty()) return problem;
  // The session manager suspends an idle sink after this many seconds; 0 never does.
  const std::string properties =
      std::string("sink_properties=session.suspend-timeout-seconds=") + (setup_.suspendOnIdle ? "1" : "0");
  if (!Run({"pactl", "load-module", "module-null-sink", "sink_name=rec", "rate=" + std::to_string(kRate),
            "channels=1", "format=float32le", properties})) {
    return "pactl could not load the null sink:\n" + Log();
  }
  // The session manager has its own "Dummy Output"; the cues go to ours. It may take the
  // default a moment after the sink appeared, so it is asked until the server says so.
  while (true) {
    if (Run({"pactl", "set-default-sink", "rec"})) {
      FILE* out = popen("pactl get-default-sink 2>/dev/null", "r");
      char line[256] = {};
      const bool read = out != nullptr && std::fgets(line, sizeof line, out) != nullptr;
      if (out != nullptr) pclose(out);
      // fgets keeps the newline, so it is part of the comparison. No output counts as a mismatch
      // and leads to another try.
      if (read && std::string(line) == "rec\n") return {};
    }
    if (Clock::now() > deadline) return "the null sink never became the default:\n" + Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string SoundServer::WaitForPulseProtocol(const char* what) {
  // A slow, loaded machine may need seconds to bring the server up.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kRate, 1};
  const std::string server = Address();
  while (true) {
    // A process that has already exited ends the wait at once instead of after 30 seconds. Its pid
    // is replaced by -1, because a reaped pid may be given to an unrelated process.
    for (pid_t& pid : pids_) {
      int status = 0;
      if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return std::string(what) + ": a server process exited at start:\n" + Log();
      }
    }
    // The socket file can appear before the server is able to serve, so it only decides whether a
    // probe is worth trying.
    if (access((dir_ + (setup_.kind == ServerSetup::Kind::kPipeWire ? "/runtime/pulse/native" : "/native"))
                   .c_str(),
               F_OK) == 0) {
      // A recording stream answers only once the server can really stream.
      pa_simple* probe = pa_simple_new(server.c_str(), "probe", PA_STREAM_RECORD, nullptr, "probe", &spec,
                                       nullptr, nullptr, nullptr);
      if (probe != nullptr) {
        pa_simple_free(probe);
        return {};
      }
    }
    if (Clock::now() > deadline) return std::string(what) + " did not come up:\n" + Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Can be called repeatedly, and with nothing running. Waiting for each process ensures that it is
// gone before a restart reuses its sockets. The keep-alive thread is joined last: a write blocked
// on the server fails once the server is dead, so the join cannot hang on it.
void SoundServer::Kill() {
  stop_ = true;
  // The last started first: pipewire-pulse before pipewire, the bus last.
  for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
    // Entries of -1 were reaped earlier. Passing -1 to kill would signal every process this user
    // may signal.
    if (*it <= 0) continue;
    kill(*it, SIGCONT);
    kill(*it, SIGKILL);
    waitpid(*it, nullptr, 0);
  }
  pids_.clear();
  StopKeepAlive();
}

// Of PipeWire only the pulse server, the one process the player talks to, stops answering.
// Stopping the graph daemon as well is another fault: after it resumed, the private
// instance played the next cue in pieces of a few milliseconds for a while.
std::vector<pid_t> SoundServer::Answering() const {
  if (setup_.kind == ServerSetup::Kind::kPipeWire && !pids_.empty()) return {pids_.back()};
  return pids_;
}

// Stopped processes keep their sockets open, so clients see a server that is silent rather than
// gone. The keep-alive thread may block in a write meanwhile, and StopKeepAlive would then wait
// for Thaw.
void SoundServer::Freeze() {
  for (pid_t pid : Answering()) {
    if (pid > 0) kill(pid, SIGSTOP);
  }
}

void SoundServer::Thaw() {
  for (pid_t pid : Answering()) {
    if (pid > 0) kill(pid, SIGCONT);
  }
}

// Returns an empty string when pactl cannot be run or lists no sink named "rec", which
// WaitUntilSuspended treats as not suspended yet.
std::string SoundServer::SinkState() const {
  // This process's environment points pactl at the server (ExportEnvironment).
  FILE* out = popen("pactl list short sinks 2>/dev/null", "r");
  if (out == nullptr) return {};
  std::string state;
  char line[512];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    // index, name, driver, format, state: tab-separated.
    std::istringstream fields(line);
    std::vector<std::string> columns;
    for (std::string column; std::getline(fields, column, '\t');) columns.push_back(column);
    // In a line such as "1, rec, module-null-sink.c, float32le 1ch, SUSPENDED", with tabs for the
    // commas, the name is column 1 and the state column 4, still carrying the newline that is
    // trimmed below.
    if (columns.size() >= 5 && columns[1] == "rec") {
      state = columns[4];
      while (!state.empty() && (state.back() == '\n' || state.back() == ' ')) state.pop_back();
    }
  }
  pclose(out);
  return state;
}

// The sink is set to suspend after one idle second, so 20 seconds leave ample room. It can succeed
// only while nothing plays, the keep-alive stream included.
bool SoundServer::WaitUntilSuspended() const {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (SinkState() != "SUSPENDED") {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

void SoundServer::KeepAlive() {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kRate, 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  // 20 ms of sound: at 48000 frames a second, for example, 960 frames of 4 bytes, or 3840 bytes.
  // The fields set to -1 are left to the server.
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
  // If stop_ ended the connection attempts, stream is still null, but stop_ stays set until this
  // thread has been joined, so nothing is written to it. The write blocks while the buffer is
  // full, which paces the loop, and fails once the server is gone.
  while (!stop_) {
    if (pa_simple_write(stream, silence.data(), silence.size() * sizeof(float), nullptr) < 0) break;
    streaming_ = true;
  }
  if (stream != nullptr) pa_simple_free(stream);
}

// The log is appended to, so after a restart it still holds the output of earlier instances.
std::string SoundServer::Log() const {
  std::ifstream in(dir_ + "/server.log");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace sound_test
