#pragma once
// Splits a recording into the tones heard in it, so a test can tell which cue
// sounded, in what order and for how long.
#include <string>
#include <vector>

namespace sound_test {

// A tone index for sound that is not one of the test's tones (noise, a damaged
// file played as garbage).
inline constexpr int kOtherSound = -1;

struct HeardTone {
  int tone;        // Index into the frequency list, or kOtherSound.
  double startMs;  // From the start of the analysed recording.
  double lengthMs;
};

// Cuts the mono recording into 1 ms blocks; a block louder than the noise floor
// is given the listed frequency that dominates the 10 ms around it. Runs of
// blocks with the same label are one HeardTone; silent blocks separate them.
std::vector<HeardTone> FindTones(const std::vector<float>& samples, int rate,
                                 const std::vector<double>& frequencies);

// "400Hz@0+300ms, 700Hz@310+200ms": for failure messages.
std::string Describe(const std::vector<HeardTone>& tones, const std::vector<double>& frequencies);

}  // namespace sound_test
