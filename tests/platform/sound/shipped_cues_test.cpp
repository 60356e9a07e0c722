// The cue files the program ships: all eight decode, have the intended lengths
// and levels, and fade in and out instead of clicking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/sound/cue_cache.h"

namespace {

TEST(ShippedCues, AllEightDecodeWithSoftEdgesAndModerateLevels) {
  struct Expected {
    const char* name;
    int minMs, maxMs;
    double maxPeak;
  };
  const Expected cues[] = {
      {"Dial.wav", 700, 900, 0.6},    {"Auth.wav", 400, 600, 0.6},   {"AuthOk.wav", 250, 350, 0.6},
      {"Online.wav", 700, 900, 0.6},  {"Hangup.wav", 400, 600, 0.6}, {"SndRcv.wav", 10, 49, 0.2},
      {"Remind.wav", 500, 2000, 0.6}, {"AutoHu.wav", 600, 800, 0.6},
  };
  platform::sound::CueCache cache;
  for (const Expected& e : cues) {
    SCOPED_TRACE(e.name);
    const std::string path = std::string(QUORVANE_SOUNDS_DIR) + "/" + e.name;
    auto cue = cache.Load(path.c_str());
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->channels, 1);
    const double ms = cue->DurationUsec() / 1000.0;
    EXPECT_GE(ms, e.minMs);
    EXPECT_LE(ms, e.maxMs);
    float peak = 0;
    for (float s : cue->samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05);
    EXPECT_LE(peak, e.maxPeak);
    // A cue that starts or stops abruptly clicks: its first and last samples
    // must be all but silent, the envelope ramping up from and down to zero.
    constexpr std::size_t kEdge = 5;
    ASSERT_GT(cue->samples.size(), 2 * kEdge);
    float edgePeak = 0;
    for (std::size_t i = 0; i < kEdge; ++i) {
      edgePeak = std::max(
          {edgePeak, std::abs(cue->samples[i]), std::abs(cue->samples[cue->samples.size() - 1 - i])});
    }
    EXPECT_LT(edgePeak, 0.02 * peak);
  }
}

}  // namespace
