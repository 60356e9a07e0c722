#pragma once
// Turns one cue file into interleaved float samples held in memory, refusing
// anything that is not a complete, sane sound file.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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
// The whole file is read into memory before it is decoded. This holds the longest
// cue above in 64-bit samples with room for the other chunks; larger files are refused.
inline constexpr std::size_t kMaxCueFileBytes = kMaxCueSamples * 8 + (std::size_t{1} << 20);

// Opens fileName without blocking (a FIFO named like a cue must not hang the
// caller) and fills *info from fstat. Returns the descriptor, or -1 when the name
// is missing, unreadable or not a regular file.
int OpenCueFile(const char* fileName, struct stat* info);

// Reads the regular file open on fd (which stays open and is never handed to the
// decoding library) and decodes it as DecodeCueBytes does. Null as well for a file
// over kMaxCueFileBytes or one that changes size while it is read.
std::shared_ptr<const DecodedCue> DecodeCue(int fd, const struct stat& info);

// Decodes a whole cue file held in memory: a RIFF/WAVE, AIFF/AIFF-C or FLAC file
// whose structure holds together, in an uncompressed, A-law or mu-law encoding (or
// FLAC). Returns null for anything else, a file that is truncated, has no frames, or
// has a channel count or rate outside the limits above.
std::shared_ptr<const DecodedCue> DecodeCueBytes(std::span<const unsigned char> bytes);

}  // namespace platform::sound
