// Cues share one playback stream: a burst of clicks costs the server one stream, a
// cut-off drops only the cue cut off, a waiting cue still returns at the end of its own
// sound, and the stream sleeps between cues.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "platform/sound/pulse_cue_player.h"
#include "tests/platform/sound/sink_input_watcher.h"
#include "tests/platform/sound/sound_fixture.h"

namespace sound_test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class CueStreamReuseTest : public SoundServerTest {
 protected:
  void SetUp() override {
    SoundServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(watcher_.Start(server_->Address()));
  }

  SinkInputWatcher watcher_;
};

std::set<std::string> Threads() {
  std::set<std::string> ids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ids.insert(entry->d_name);
    }
    closedir(dir);
  }
  return ids;
}

// Times the thread gave up the processor to wait: each wake-up from a wait adds one.
long Waits(const std::string& thread) {
  std::ifstream status("/proc/self/task/" + thread + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

TEST_F(CueStreamReuseTest, HundredClicksSeventyMillisecondsApartAreAllHeardOnOneStream) {
  // The traffic cue at the beacon's rate: the test plays the caller, sleeping
  // between ticks; each click must sound whole before the next one starts. A tick
  // with bytes moving both ways plays it twice at once, which must sound as one.
  constexpr int kClicks = 100, kClickMs = 25;
  constexpr milliseconds kPeriod{70};
  MakeTone("click.wav", kE, kClickMs);
  const std::set<std::string> before = Threads();
  platform::PulseCuePlayer player(Options());
  // The stream is set up first: on a server that mixes whole cycles, the first click on a
  // new stream may start so late that the next one cuts it off.
  player.Play("click.wav", true);
  std::map<std::string, long> waits;  // of the threads the player started
  for (const std::string& id : Threads()) {
    if (before.count(id) == 0) waits[id] = Waits(id);
  }
  ASSERT_FALSE(waits.empty()) << "the player started no thread of its own";
  const std::size_t mark = Mark();
  const auto start = Clock::now();
  for (int i = 0; i < kClicks; ++i) {
    std::this_thread::sleep_until(start + i * kPeriod);
    player.Play("click.wav", false);
    if (i % 2 == 0) player.Play("click.wav", false);
  }
  const std::vector<HeardTone> heard = HeardSince(mark, kClicks * 70 + 500);
  ASSERT_EQ(heard.size(), static_cast<std::size_t>(kClicks)) << Describe(heard, kFrequencies);
  std::vector<double> startLatency;  // from each click's call to its sound, as recorded
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].tone, kE);
    EXPECT_NEAR(heard[i].lengthMs, kClickMs, kLengthToleranceMs);
    startLatency.push_back(heard[i].startMs - static_cast<double>(i * kPeriod.count()));
  }
  // For the record only: how late a click sounds after its call depends on the server.
  std::sort(startLatency.begin(), startLatency.end());
  RecordProperty("click_start_ms_median", static_cast<int>(startLatency[startLatency.size() / 2]));
  RecordProperty("click_start_ms_max", static_cast<int>(startLatency.back()));
  EXPECT_EQ(watcher_.Created(), 1);
  // The caller sends each click itself: the player's own threads sleep through the burst
  // but for a look now and then (a thread woken by every click would show 100 or more).
  long woken = 0;
  for (const auto& [id, atStart] : waits) woken += Waits(id) - atStart;
  RecordProperty("player_thread_wakeups", static_cast<int>(woken));
  EXPECT_LT(woken, kClicks / 10);
}

TEST_F(CueStreamReuseTest, CutOffKeepsTheHeadOfTheFirstAndAllOfTheNext) {
  // The second cue waits: it must return when its own sound has ended, not when the
  // server answers for the cue it cut off. The third, played at once, would cut off
  // whatever was left of it.
  struct Case {
    const char* label;
    int firstMs;
    ToneFile secondFormat;
    int streams;
  };
  const Case cases[] = {
      {"one format", 2000, {}, 1},
      // More than the first write holds: the rest follows on the server's requests.
      {"first cue sent in pieces", 8000, {.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT}, 1},
      // Each change of format needs a stream of its own.
      {"second cue in another format", 2000, {.rate = 48000, .channels = 2}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MakeTone("first.wav", kA, c.firstMs);
    MakeTone("second.wav", kC, 200, c.secondFormat);
    MakeTone("third.wav", kD, 150);
    platform::PulseCuePlayer player(Options());
    const int before = watcher_.Created();
    const std::size_t mark = Mark();
    player.Play("first.wav", false);
    std::this_thread::sleep_for(milliseconds(300));
    player.Play("second.wav", true);
    player.Play("third.wav", false);
    const std::vector<HeardTone> heard = HeardSince(mark, 1500);
    ASSERT_EQ(heard.size(), 3u) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[0].tone, kA);
    EXPECT_GT(heard[0].lengthMs, 150) << Describe(heard, kFrequencies);
    EXPECT_LT(heard[0].lengthMs, 800) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[1].tone, kC);
    EXPECT_NEAR(heard[1].lengthMs, 200, kLengthToleranceMs) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[2].tone, kD);
    EXPECT_NEAR(heard[2].lengthMs, 150, kLengthToleranceMs) << Describe(heard, kFrequencies);
    EXPECT_EQ(watcher_.Created() - before, c.streams);
  }
}

TEST_F(CueStreamReuseTest, CutOffSoundsWhereTheNewCueIsGivenEvenFarIntoALongOne) {
  // The stream asks for a long buffer, so the server mixes far ahead of what is heard: a
  // cut-off must still drop what it mixed of the old cue, not play it out first. The old
  // cue is heard for about as long as the caller let it play (the slack covers a loaded
  // machine, not a server that plays half a second on), and the new one follows with no
  // gap, whole.
  MakeTone("long.wav", kA, 3000);
  MakeTone("cut.wav", kB, 150);
  platform::PulseCuePlayer player(Options());
  // One cue first, so that the stream is set up before the cases time their calls.
  player.Play("cut.wav", true);
  for (int afterMs : {120, 700, 1500}) {
    SCOPED_TRACE(afterMs);
    const std::size_t mark = Mark();
    const auto start = Clock::now();
    player.Play("long.wav", false);
    std::this_thread::sleep_until(start + milliseconds(afterMs));
    const double calledMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    player.Play("cut.wav", false);
    const std::vector<HeardTone> heard = HeardSince(mark, afterMs + 700);
    ASSERT_EQ(heard.size(), 2u) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[0].tone, kA);
    EXPECT_LT(heard[0].startMs + heard[0].lengthMs, calledMs + 150) << Describe(heard, kFrequencies);
    EXPECT_GT(heard[0].lengthMs, afterMs - 50) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[1].tone, kB);
    EXPECT_NEAR(heard[1].startMs, heard[0].startMs + heard[0].lengthMs, 10) << Describe(heard, kFrequencies);
    EXPECT_NEAR(heard[1].lengthMs, 150, kLengthToleranceMs) << Describe(heard, kFrequencies);
  }
}

TEST_F(CueStreamReuseTest, ClickGivenRightAtTheEndOfTheLastOneIsHeardWholeAfterIt) {
  // The next click comes just as the last one ends, or a little before or after, up to the
  // traffic tick: however the two meet on the server, the last one is never heard longer
  // than it is and the new one is heard whole, after it. A click that nobody waits for
  // ends by its length, so the player flushes only while the last may still sound; past
  // that, the next one is only written. (A click to a suspended sink comes on a new
  // stream: the typical call's test plays those.) A server that mixes whole cycles starts
  // a click only at the next one: a click cut off before that is not heard at all.
  constexpr int kClickMs = 30;
  const double startsWithinMs = 2 * server_->QuantumMs();
  MakeTone("first.wav", kC, kClickMs);
  MakeTone("second.wav", kD, kClickMs);
  platform::PulseCuePlayer player(Options());
  // One cue first, so that the stream is set up before the cases time their calls.
  player.Play("second.wav", true);
  for (int gapMs : {20, 28, 30, 32, 40, 50, 55, 60, 70}) {
    SCOPED_TRACE(gapMs);
    const std::size_t mark = Mark();
    const auto start = Clock::now();
    player.Play("first.wav", false);
    std::this_thread::sleep_until(start + milliseconds(gapMs));
    player.Play("second.wav", false);
    const std::vector<HeardTone> heard = HeardSince(mark, 400);
    if (heard.size() == 1 && heard[0].tone == kD && gapMs < startsWithinMs) {
      EXPECT_NEAR(heard[0].lengthMs, kClickMs, kLengthToleranceMs) << Describe(heard, kFrequencies);
      continue;
    }
    ASSERT_EQ(heard.size(), 2u) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[0].tone, kC);
    EXPECT_LT(heard[0].lengthMs, kClickMs + kLengthToleranceMs) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[1].tone, kD);
    EXPECT_GE(heard[1].startMs, heard[0].startMs + heard[0].lengthMs - 1) << Describe(heard, kFrequencies);
    EXPECT_NEAR(heard[1].lengthMs, kClickMs, kLengthToleranceMs) << Describe(heard, kFrequencies);
  }
}

TEST_F(CueStreamReuseTest, CueRestartedBeforeItsStreamIsReadyKeepsTheStream) {
  MakeTone("early.wav", kA, 300);
  MakeTone("late.wav", kB, 200);
  for (bool lateWaits : {false, true}) {
    SCOPED_TRACE(lateWaits ? "the later cue waits" : "the later cue returns at once");
    platform::PulseCuePlayer player(Options());
    const int before = watcher_.Created();
    const std::size_t mark = Mark();
    // The stream is created by the first call and cannot be ready before the server
    // has answered; the second call comes well before that.
    player.Play("early.wav", false);
    player.Play("late.wav", lateWaits);
    const std::vector<HeardTone> heard = HeardSince(mark, 800);
    // A slow machine (the sanitizer build reading the second file) can let the stream
    // become ready in between; the first cue is then cut off at once by the second.
    ASSERT_GE(heard.size(), 1u) << Describe(heard, kFrequencies);
    ASSERT_LE(heard.size(), 2u) << Describe(heard, kFrequencies);
    if (heard.size() == 2) {
      EXPECT_EQ(heard[0].tone, kA) << Describe(heard, kFrequencies);
      EXPECT_LT(heard[0].lengthMs, 50) << Describe(heard, kFrequencies);
    }
    EXPECT_EQ(heard.back().tone, kB) << Describe(heard, kFrequencies);
    EXPECT_NEAR(heard.back().lengthMs, 200, kLengthToleranceMs) << Describe(heard, kFrequencies);
    EXPECT_EQ(watcher_.Created() - before, 1);
  }
}

TEST_F(CueStreamReuseTest, StreamSleepsBetweenCues) {
  // The player's thread is the one the first cue starts. Once the cue has been heard, the
  // idle stream must not wake it: no underrun reports, no timers, no write requests.
  MakeTone("cue.wav", kB, 100);
  platform::PulseCueOptions options = Options();
  // Kept for longer than the test runs: the release is another test's.
  options.idleRelease = std::chrono::hours(1);
  platform::PulseCuePlayer player(options);
  const std::set<std::string> before = Threads();
  const std::size_t mark = Mark();
  player.Play("cue.wav", true);
  std::string audio;
  for (const std::string& id : Threads()) {
    if (before.count(id) == 0) audio = id;
  }
  ASSERT_FALSE(audio.empty());
  const std::vector<HeardTone> heard = HeardSince(mark, 400);
  ASSERT_EQ(heard.size(), 1u) << Describe(heard, kFrequencies);
  // Watching the idle thread takes real time; a periodic wake-up of even a few per
  // second shows in two seconds, whatever the machine's load.
  const long start = Waits(audio);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long end = Waits(audio);
  ASSERT_GE(start, 0);
  EXPECT_LE(end - start, 1);
  // And the stream still plays after its rest.
  const std::size_t later = Mark();
  player.Play("cue.wav", false);
  const std::vector<HeardTone> again = HeardSince(later, 400);
  ASSERT_EQ(again.size(), 1u) << Describe(again, kFrequencies);
  EXPECT_EQ(again[0].tone, kB);
  EXPECT_NEAR(again[0].lengthMs, 100, kLengthToleranceMs);
  EXPECT_EQ(watcher_.Created(), 1);
}

TEST_F(CueStreamReuseTest, IdleStreamIsReleasedAndMadeAgainForTheNextCue) {
  // A connected stream keeps the server mixing it; once idle for the set time it goes.
  MakeTone("cue.wav", kC, 100);
  platform::PulseCueOptions options = Options();
  options.idleRelease = milliseconds(0);
  platform::PulseCuePlayer player(options);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const std::size_t mark = Mark();
    player.Play("cue.wav", true);
    // Released only after the cue was heard, never in the middle of it.
    const std::vector<HeardTone> heard = HeardSince(mark, 400);
    ASSERT_EQ(heard.size(), 1u) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[0].tone, kC);
    EXPECT_NEAR(heard[0].lengthMs, 100, kLengthToleranceMs);
    ASSERT_TRUE(watcher_.WaitForRemoved(round));
    EXPECT_EQ(watcher_.Created(), round);
  }
}

}  // namespace
}  // namespace sound_test
