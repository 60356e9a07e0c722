#include "tests/platform/sound/tone_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <sstream>

namespace sound_test {
namespace {

// A test tone at amplitude 0.5 has an RMS of 0.35; a block that holds even a
// quarter of a millisecond of it is well above this.
constexpr double kSilenceRms = 0.02;
// A label needs this share of the window's power at one frequency.
constexpr double kMinShare = 0.3;
// Blocks at the seam of two tones that neither claims.
constexpr std::size_t kSeamBlocks = 3;

// Share of the window's power found at frequency: 1 for a pure tone there, near 0
// for a tone far away (rectangular window, Goertzel recurrence).
double PowerShare(const float* x, std::size_t n, int rate, double frequency) {
  const double w = 2.0 * std::numbers::pi * frequency / rate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0, energy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double s0 = x[i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
    energy += double{x[i]} * x[i];
  }
  if (energy <= 0) return 0;
  const double magnitude2 = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2.0 * magnitude2 / (static_cast<double>(n) * energy);
}

}  // namespace

std::vector<HeardTone> FindTones(const std::vector<float>& samples, int rate,
                                 const std::vector<double>& frequencies) {
  const std::size_t block = static_cast<std::size_t>(rate / 1000);
  const std::size_t window = block * 10;
  const std::size_t blocks = samples.size() / block;
  const int kSilent = -2;
  std::vector<int> labels(blocks, kSilent);
  std::vector<bool> loud(blocks, false);
  for (std::size_t b = 0; b < blocks; ++b) {
    double energy = 0;
    for (std::size_t i = b * block; i < (b + 1) * block; ++i) energy += double{samples[i]} * samples[i];
    loud[b] = std::sqrt(energy / block) >= kSilenceRms;
  }
  // The analysis window stays inside the run of loud blocks, so the silence
  // around a tone does not dilute it at its edges.
  for (std::size_t runStart = 0; runStart < blocks;) {
    std::size_t runEnd = runStart;
    while (runEnd < blocks && loud[runEnd] == loud[runStart]) ++runEnd;
    if (loud[runStart]) {
      const std::size_t first = runStart * block, last = runEnd * block;
      for (std::size_t b = runStart; b < runEnd; ++b) {
        const std::size_t centre = b * block + block / 2;
        std::size_t from = centre >= first + window / 2 ? centre - window / 2 : first;
        const std::size_t to = std::min(last, from + window);
        from = to >= first + window ? to - window : first;
        int best = kOtherSound;
        double bestShare = kMinShare;
        for (std::size_t f = 0; f < frequencies.size(); ++f) {
          const double share = PowerShare(samples.data() + from, to - from, rate, frequencies[f]);
          if (share > bestShare) {
            bestShare = share;
            best = static_cast<int>(f);
          }
        }
        labels[b] = best;
      }
    }
    runStart = runEnd;
  }
  // Where one tone is cut off by the next without a gap, the window across the
  // seam matches neither; such a sliver belongs to the tone before it.
  for (std::size_t b = 0; b < blocks;) {
    std::size_t end = b;
    while (end < blocks && labels[end] == labels[b]) ++end;
    const bool sliver = labels[b] == kOtherSound && end - b <= kSeamBlocks;
    if (sliver && b > 0 && labels[b - 1] >= 0) {
      std::fill(labels.begin() + static_cast<std::ptrdiff_t>(b),
                labels.begin() + static_cast<std::ptrdiff_t>(end), labels[b - 1]);
    }
    b = end;
  }
  std::vector<HeardTone> tones;
  for (std::size_t b = 0; b < blocks;) {
    std::size_t end = b;
    while (end < blocks && labels[end] == labels[b]) ++end;
    if (labels[b] != kSilent) {
      tones.push_back({labels[b], static_cast<double>(b), static_cast<double>(end - b)});
    }
    b = end;
  }
  return tones;
}

std::string Describe(const std::vector<HeardTone>& tones, const std::vector<double>& frequencies) {
  std::ostringstream out;
  for (const HeardTone& t : tones) {
    if (&t != &tones.front()) out << ", ";
    if (t.tone == kOtherSound) {
      out << "other";
    } else {
      out << frequencies[static_cast<std::size_t>(t.tone)] << "Hz";
    }
    out << "@" << t.startMs << "+" << t.lengthMs << "ms";
  }
  return tones.empty() ? "silence" : out.str();
}

}  // namespace sound_test
