#pragma once
// A private sound server for one test process: a null sink named "rec" whose monitor the
// tests record, reachable only through a socket in a temporary directory. Either a
// PulseAudio daemon or PipeWire with its pulse server (the two a desktop has), with or
// without a silent keep-alive stream that keeps the sink running from the first cue on,
// and with or without a sink that suspends after a second of idleness.
#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace sound_test {

struct ServerSetup {
  enum class Kind { kPulseAudio, kPipeWire };
  Kind kind = Kind::kPulseAudio;
  bool keepAlive = true;
  // The sink suspends once nothing has played to it for a second (PulseAudio's
  // module-suspend-on-idle, PipeWire's session suspend timeout); otherwise it never does.
  bool suspendOnIdle = false;
  // PipeWire's graph cycles in this many frames, whatever its streams ask; 0 leaves it to
  // them. A desktop's default is 1024 and its largest 2048; the recorder's small fragment
  // alone would take it down to 256, where a host that stalls for a few milliseconds now
  // and then breaks every sound into pieces.
  int quantum = 0;

  // From QUORVANE_SOUND_TEST_SERVER, a comma-separated list: "pulseaudio" or "pipewire",
  // then "no-keep-alive", "suspend" and "quantum=N" as wanted. Unset: PulseAudio with a
  // keep-alive.
  // Returns false with what is wrong in problem for a word it does not know.
  static bool FromEnvironment(ServerSetup& setup, std::string& problem);
  std::string Describe() const;
};

class SoundServer {
 public:
  // The sink's format, which the recorder uses too.
  static constexpr int kRate = 48000;

  explicit SoundServer(ServerSetup setup = {});  // Creates the temporary directory tree only.
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // How long the graph's cycle is (0 when not fixed).
  double QuantumMs() const { return setup_.quantum * 1000.0 / kRate; }

  // Whether the programs of setup are on PATH; if not, what is missing.
  static std::string Missing(const ServerSetup& setup);

  const ServerSetup& Setup() const { return setup_; }

  // Starts the server (and the keep-alive stream when the setup has one) and waits until
  // it plays. Returns an empty string, or what went wrong (with the server's log).
  std::string Start();
  // Starts and stops a silent stream that keeps the sink running (the setup's keep-alive
  // runs from Start on). StartKeepAlive returns what went wrong, or an empty string.
  std::string StartKeepAlive();
  void StopKeepAlive();
  // Kills the server at once, as a crash would, and waits for it.
  void Kill();
  // Freezes and thaws the server that answers the player (SIGSTOP, SIGCONT): a server
  // that hangs.
  void Freeze();
  void Thaw();

  // The sink's state as the server lists it ("RUNNING", "IDLE", "SUSPENDED"), or empty
  // when it cannot be asked.
  std::string SinkState() const;
  // Waits until the sink is suspended; false after a deadline far beyond the server's
  // one-second timeout.
  bool WaitUntilSuspended() const;

  const std::string& Dir() const { return dir_; }
  // For PULSE_SERVER.
  std::string Address() const;
  // A directory for the tests' own files, cue files among them.
  std::string FilesDir() const { return dir_ + "/files"; }

  // Points this process's sound clients at the private server and keeps them
  // away from the user's home, runtime directory and buses. Call it before any
  // other thread runs: setenv is not safe against concurrent getenv.
  void ExportEnvironment() const;

 private:
  std::vector<std::string> Environment() const;
  // Starts one program of the server, its output appended to the log. Returns false when
  // it could not be started.
  bool Spawn(const std::vector<std::string>& args);
  // Runs a program to its end; returns whether it exited with status 0.
  bool Run(const std::vector<std::string>& args) const;
  std::string StartPulseAudio();
  std::string StartPipeWire();
  // Waits until the pulse protocol answers at Address(), or a server process has exited.
  std::string WaitForPulseProtocol(const char* what);
  void KeepAlive();
  std::string Log() const;
  // The processes that answer the pulse protocol.
  std::vector<pid_t> Answering() const;

  ServerSetup setup_;
  std::string dir_;
  std::vector<pid_t> pids_;  // The server's processes, in the order they were started.
  std::atomic<bool> stop_{false};
  std::atomic<bool> streaming_{false};
  std::thread keepAlive_;
};

}  // namespace sound_test
