/*
 * Synthesises sine tones into sound files and edits finished files as raw bytes. A patch reads the
 * whole file, changes bytes in memory and writes everything back, so the file keeps its length.
 * Failures come back as false, except that reading a file that cannot be opened gives an empty
 * string.
 */
#include "tests/platform/sound/test_cues.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

namespace sound_test {

bool WriteTone(const std::string& path, const ToneFile& tone) {
  SF_INFO info{};
  info.samplerate = tone.rate;
  info.channels = tone.channels;
  info.format = tone.format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  // The 64-bit cast comes first so the product cannot overflow an int; 44100 Hz for 200 ms gives
  // 8820 frames.
  const sf_count_t frames = static_cast<sf_count_t>(tone.rate) * tone.lengthMs / 1000;
  std::vector<float> samples(static_cast<std::size_t>(frames * tone.channels));
  for (sf_count_t i = 0; i < frames; ++i) {
    const double v = tone.amplitude * std::sin(2 * std::numbers::pi * tone.frequency * i / tone.rate);
    for (int c = 0; c < tone.channels; ++c) samples[static_cast<std::size_t>(i * tone.channels + c)] = v;
  }
  const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
  // The close stands first so that it runs even after a short write.
  return sf_close(file) == 0 && ok;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

bool Patch(const std::string& path, long offset, unsigned value, int bytes) {
  std::string data = ReadBytes(path);
  // A missing file reads as empty and is refused here, so a patch never creates or lengthens one.
  if (offset + bytes > static_cast<long>(data.size())) return false;
  // Lowest byte first: 22050 is 0x5622 and is stored as 22 56.
  for (int i = 0; i < bytes; ++i)
    data[static_cast<std::size_t>(offset + i)] = static_cast<char>(value >> (8 * i));
  return WriteBytes(path, data);
}

}  // namespace

bool PatchLe32(const std::string& path, long offset, unsigned value) {
  return Patch(path, offset, value, 4);
}
bool PatchLe16(const std::string& path, long offset, unsigned value) {
  return Patch(path, offset, value, 2);
}

}  // namespace sound_test
