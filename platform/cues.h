#pragma once
// Plays the monitor's sound cues: a .wav file named without a directory, resolved
// against the current directory.
namespace platform {

class CuePlayer {
 public:
  virtual ~CuePlayer() = default;
  // Starts the cue, cutting off any cue still playing. With wait, returns when the
  // sound has ended; otherwise at once. A missing or unplayable file, or no sound
  // server, is silence: nothing is reported and nothing hangs.
  virtual void Play(const char* fileName, bool wait) = 0;
};

}  // namespace platform
