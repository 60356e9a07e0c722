#pragma once
// Plays cues through the PulseAudio sound server (or PipeWire's pulse server).
#include <chrono>
#include <memory>
#include <string>

#include "platform/cues.h"

namespace platform {

struct PulseCueOptions {
  // Server address as PULSE_SERVER takes it; empty means the environment's choice.
  std::string server;
  // The name the server lists this client under.
  std::string clientName = "Quorvane";
  // Longest time a cue waits for the connection to come up; the GUI thread must
  // never stall long on a server that does not answer.
  std::chrono::milliseconds connectTimeout{250};
  // Least time between two connection attempts after one failed.
  std::chrono::milliseconds retryInterval{1000};
  // How long the playback stream is kept after its last cue ended. The server mixes a
  // connected stream even while it is silent, so a stream left idle for good would keep
  // the server waking many times a second; a burst of clicks reuses one stream.
  std::chrono::milliseconds idleRelease{2000};
};

// Keeps its own server connection and service thread, both started by the first
// cue. Play() is meant for one thread (the GUI thread).
class PulseCuePlayer final : public CuePlayer {
 public:
  PulseCuePlayer();
  explicit PulseCuePlayer(PulseCueOptions options);
  ~PulseCuePlayer() override;
  PulseCuePlayer(const PulseCuePlayer&) = delete;
  PulseCuePlayer& operator=(const PulseCuePlayer&) = delete;

  void Play(const char* fileName, bool wait) override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
