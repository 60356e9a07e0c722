#pragma once
// Cue files the tests write for themselves: plain tones with hard edges, so the
// recording shows exactly where each starts and stops, and damaged variants.
#include <sndfile.h>

#include <string>

namespace sound_test {

struct ToneFile {
  double frequency = 1000;
  int lengthMs = 200;
  int rate = 44100;
  int channels = 1;
  int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  double amplitude = 0.5;
};

// Writes the tone to path (every channel the same). Returns false on failure.
bool WriteTone(const std::string& path, const ToneFile& tone);

// Writes raw bytes, for files that are damaged on purpose.
bool WriteBytes(const std::string& path, const std::string& bytes);

std::string ReadBytes(const std::string& path);

// Overwrite a little-endian field of a written file, e.g. a canonical WAV
// header's channel count (16 bits at offset 22) or sample rate (32 bits at 24).
bool PatchLe32(const std::string& path, long offset, unsigned value);
bool PatchLe16(const std::string& path, long offset, unsigned value);

}  // namespace sound_test
