#pragma once
// Shared ground for the player's tests: one private sound server per test
// process (the kind QUORVANE_SOUND_TEST_SERVER names) with its monitor recorded, the cue files in the current
// directory, and guards that turn a hang or stray output into a test failure.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/pulse_cue_player.h"
#include "tests/platform/sound/monitor_recorder.h"
#include "tests/platform/sound/sound_server.h"
#include "tests/platform/sound/test_cues.h"
#include "tests/platform/sound/tone_analysis.h"

namespace sound_test {

// The tests' tones, far enough apart for a 10 ms analysis window to tell them apart.
inline const std::vector<double> kFrequencies = {400, 700, 1000, 1300, 1600};
enum Tone { kA, kB, kC, kD, kE };

// Allowed error of a heard length: the recording is cut into 1 ms blocks and the
// server resamples cues to the sink's rate.
inline constexpr double kLengthToleranceMs = 5;

// Runs call on its own thread and reports whether it returned within the
// deadline. A call that hangs is left behind (with whatever it captured) so that
// the test fails instead of the suite hanging.
bool ReturnsInTime(std::function<void()> call, std::chrono::seconds deadline = std::chrono::seconds(30));

// Collects what this process writes to stderr meanwhile.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  std::string Finish();  // Restores stderr and returns what was written.

 private:
  int saved_ = -1;
  std::string path_;
};

class SoundServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Options for players under test: the default connect timeout is meant for a
  // desktop; on a loaded test machine the first connection may take longer.
  static platform::PulseCueOptions Options();

  // Writes a tone cue into the current directory.
  static void MakeTone(const std::string& name, Tone tone, int lengthMs, ToneFile format = {});

  // The recording's current end: what a stimulus that follows will produce.
  static std::size_t Mark() { return recorder_->Frames(); }
  // Waits until ms of sound have been recorded after mark and returns the tones
  // in them.
  static std::vector<HeardTone> HeardSince(std::size_t mark, int ms);

  // Whether the server's sink suspends when nothing plays (and the recording pauses).
  static bool SinkSuspends();

  // Kills the server as a crash would, and brings it back.
  static void KillServer();
  static void RestartServer();

  static std::unique_ptr<SoundServer> server_;
  static std::unique_ptr<MonitorRecorder> recorder_;
  static std::string skipReason_;
  static std::string setupProblem_;
  static bool serverUp_;
};

}  // namespace sound_test
