#pragma once
// A private PulseAudio daemon for one test process: a null sink named "rec" whose
// monitor the tests record, reachable only through a socket in a temporary
// directory, and a silent keep-alive stream so the sink runs steadily from the
// first cue on.
#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

namespace sound_test {

class SoundServer {
 public:
  // The sink's format, which the recorder uses too.
  static constexpr int kRate = 48000;

  SoundServer();  // Creates the temporary directory tree only.
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // True when "pulseaudio" is on PATH.
  static bool Available();

  // Starts the daemon and the keep-alive stream and waits until both run.
  // Returns an empty string, or what went wrong (with the daemon's log).
  std::string Start();
  // Kills the daemon at once, as a crash would, and waits for it.
  void Kill();
  // Freezes and thaws the daemon (SIGSTOP, SIGCONT): a server that hangs.
  void Freeze();
  void Thaw();

  const std::string& Dir() const { return dir_; }
  // For PULSE_SERVER: "unix:<dir>/native".
  std::string Address() const { return "unix:" + dir_ + "/native"; }
  // A directory for the tests' own files, cue files among them.
  std::string FilesDir() const { return dir_ + "/files"; }

  // Points this process's sound clients at the private server and keeps them
  // away from the user's home, runtime directory and buses. Call it before any
  // other thread runs: setenv is not safe against concurrent getenv.
  void ExportEnvironment() const;

 private:
  void KeepAlive();
  std::string Log() const;

  std::string dir_;
  pid_t pid_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<bool> streaming_{false};
  std::thread keepAlive_;
};

}  // namespace sound_test
