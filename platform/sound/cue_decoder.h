#pragma once
// Turns one cue file into interleaved float samples held in memory, refusing
// anything that is not a complete, sane sound file.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::sound {

struct DecodedCue {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // Interleaved, channels samples per frame.

  std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
  std::uint64_t DurationUsec() const { return rate > 0 ? Frames() * 1000000ull / rate : 0; }
};

// Limits a cue must keep to be played; outside them the file is treated as damaged.
inline constexpr int kMaxCueChannels = 8;
inline constexpr int kMinCueRate = 1000;
inline constexpr int kMaxCueRate = 384000;
// Cues are short; a file longer than this is played only up to this many samples
// so that a stray large file cannot exhaust memory.
inline constexpr std::size_t kMaxCueSamples = std::size_t{4} << 20;

// Opens fileName without blocking (a FIFO named like a cue must not hang the
// caller) and fills *info from fstat. Returns the descriptor, or -1 when the name
// is missing, unreadable or not a regular file.
int OpenCueFile(const char* fileName, struct stat* info);

// Decodes the regular file open on fd (which stays open). Returns null for a
// file that libsndfile cannot read, is truncated, has no frames, or has a channel
// count or rate outside the limits above.
std::shared_ptr<const DecodedCue> DecodeCue(int fd, const struct stat& info);

}  // namespace platform::sound
