// What the listener hears: each cue whole, waiting cues returning after their
// sound, and every new cue cutting off the one before it.
#include <chrono>
#include <thread>

#include "platform/sound/pulse_cue_player.h"
#include "tests/platform/sound/sound_fixture.h"

namespace sound_test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

class PulseCuePlayerTest : public SoundServerTest {};

TEST_F(PulseCuePlayerTest, EachFormatIsHeardWholeAndOnlyOnce) {
  struct Case {
    const char* name;
    Tone tone;
    int lengthMs;
    ToneFile format;
  };
  const Case cases[] = {
      {"pcm16-44k.wav", kA, 300, {}},
      {"u8-22k.wav", kB, 150, {.rate = 22050, .format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8}},
      {"float-stereo-48k.wav",
       kC,
       200,
       {.rate = 48000, .channels = 2, .format = SF_FORMAT_WAV | SF_FORMAT_FLOAT}},
      {"pcm24-8ch.wav", kD, 250, {.channels = 8, .format = SF_FORMAT_WAV | SF_FORMAT_PCM_24}},
      {"pcm16-8k.aiff", kE, 200, {.rate = 8000, .format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16}},
      {"pcm16.flac", kA, 180, {.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16}},
      // A name that is not UTF-8, as an 8-bit file name may be.
      {"caf\xe9.wav", kC, 120, {}},
      // Shorter than the stream's prebuffer: only the drain request starts it.
      {"click.wav", kB, 30, {}},
  };
  platform::PulseCuePlayer player(Options());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeTone(c.name, c.tone, c.lengthMs, c.format);
    const std::size_t mark = Mark();
    player.Play(c.name, false);
    const std::vector<HeardTone> heard = HeardSince(mark, c.lengthMs + 400);
    ASSERT_EQ(heard.size(), 1u) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[0].tone, c.tone);
    EXPECT_NEAR(heard[0].lengthMs, c.lengthMs, kLengthToleranceMs);
  }
}

TEST_F(PulseCuePlayerTest, WaitingCueReturnsOnlyAfterItsSoundEnded) {
  // The cue started right after the waiting one returns would cut off whatever
  // was left of it, so the recording shows whether the wait lasted to the end.
  platform::PulseCuePlayer player(Options());
  MakeTone("next.wav", kB, 150);
  for (int lengthMs : {30, 400}) {
    SCOPED_TRACE(lengthMs);
    MakeTone("waited.wav", kA, lengthMs);
    const std::size_t mark = Mark();
    const auto start = Clock::now();
    player.Play("waited.wav", true);
    const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    player.Play("next.wav", false);
    RecordProperty("waited_ms_for_" + std::to_string(lengthMs), static_cast<int>(waited.count()));
    const std::vector<HeardTone> heard = HeardSince(mark, lengthMs + 600);
    ASSERT_EQ(heard.size(), 2u) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[0].tone, kA);
    EXPECT_NEAR(heard[0].lengthMs, lengthMs, kLengthToleranceMs);
    EXPECT_EQ(heard[1].tone, kB);
    EXPECT_NEAR(heard[1].lengthMs, 150, kLengthToleranceMs);
  }
}

TEST_F(PulseCuePlayerTest, LongWaitingCueHoldsTheCallerAtMostTwoSecondsAndPlaysOn) {
  // Where the caller went on shows in the recording: a cue it plays next cuts the long one
  // off there. Left alone, the long one is heard to its end.
  struct Case {
    const char* label;
    int lengthMs;
    bool followed;
  };
  const Case cases[] = {
      {"followed by another cue", 6000, true},
      {"left to play on", 3000, false},
  };
  MakeTone("next.wav", kB, 150);
  platform::PulseCuePlayer player(Options());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MakeTone("long-wait.wav", kA, c.lengthMs);
    const std::size_t mark = Mark();
    player.Play("long-wait.wav", true);
    if (c.followed) player.Play("next.wav", false);
    const std::vector<HeardTone> heard = HeardSince(mark, c.lengthMs + 600);
    ASSERT_EQ(heard.size(), c.followed ? 2u : 1u) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[0].tone, kA);
    if (c.followed) {
      // The call returned two seconds after it was made, long before the cue's end.
      EXPECT_GT(heard[0].lengthMs, 1800) << Describe(heard, kFrequencies);
      EXPECT_LT(heard[0].lengthMs, 2500) << Describe(heard, kFrequencies);
      EXPECT_EQ(heard[1].tone, kB);
      EXPECT_NEAR(heard[1].lengthMs, 150, kLengthToleranceMs);
    } else {
      EXPECT_NEAR(heard[0].lengthMs, c.lengthMs, kLengthToleranceMs);
    }
  }
}

TEST_F(PulseCuePlayerTest, NewCueCutsOffTheTailOfThePlayingOne) {
  MakeTone("long.wav", kA, 2000);
  MakeTone("second.wav", kC, 200);
  for (bool secondWaits : {false, true}) {
    SCOPED_TRACE(secondWaits ? "second cue waits" : "second cue returns at once");
    platform::PulseCuePlayer player(Options());
    const std::size_t mark = Mark();
    player.Play("long.wav", false);
    std::this_thread::sleep_for(milliseconds(300));
    player.Play("second.wav", secondWaits);
    const std::vector<HeardTone> heard = HeardSince(mark, 2600);
    ASSERT_EQ(heard.size(), 2u) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[0].tone, kA);
    EXPECT_GT(heard[0].lengthMs, 100);
    EXPECT_LT(heard[0].lengthMs, 1500);
    EXPECT_EQ(heard[1].tone, kC);
    EXPECT_NEAR(heard[1].lengthMs, 200, kLengthToleranceMs);
  }
}

TEST_F(PulseCuePlayerTest, MissingCueCutsOffThePlayingOneAndIsSilent) {
  MakeTone("long.wav", kA, 2000);
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait ? "missing cue waited for" : "missing cue not waited for");
    platform::PulseCuePlayer player(Options());
    const std::size_t mark = Mark();
    player.Play("long.wav", false);
    std::this_thread::sleep_for(milliseconds(300));
    player.Play("no-such-cue.wav", wait);
    const std::vector<HeardTone> heard = HeardSince(mark, 2600);
    ASSERT_EQ(heard.size(), 1u) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[0].tone, kA);
    EXPECT_LT(heard[0].lengthMs, 1500);
  }
}

TEST_F(PulseCuePlayerTest, ReplacedFileIsPlayedWithItsNewContent) {
  platform::PulseCuePlayer player(Options());
  const Tone tones[] = {kA, kD, kB};
  for (Tone tone : tones) {
    MakeTone("changing.wav", tone, 200);
    const std::size_t mark = Mark();
    player.Play("changing.wav", false);
    const std::vector<HeardTone> heard = HeardSince(mark, 600);
    ASSERT_EQ(heard.size(), 1u) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[0].tone, tone);
  }
}

// The cues of a call, as far apart as a real call puts them: where the sink suspends when
// idle, each comes to a suspended sink and must wake it without losing its head.
class TypicalCallTest : public SoundServerTest {};

TEST_F(TypicalCallTest, EveryCueOfACallIsHeardWholeFromItsStart) {
  struct Cue {
    const char* name;
    Tone tone;
    int lengthMs;
    bool wait;
  };
  const Cue call[] = {
      {"Dial.wav", kA, 300, false},  {"Auth.wav", kB, 250, true},   {"AuthOk.wav", kC, 250, true},
      {"Online.wav", kD, 300, true}, {"SndRcv.wav", kE, 30, false}, {"Hangup.wav", kA, 350, false},
  };
  // The player as the program makes it, with its own idle release.
  platform::PulseCueOptions options = Options();
  options.idleRelease = platform::PulseCueOptions{}.idleRelease;
  platform::PulseCuePlayer player(options);
  for (const Cue& cue : call) {
    SCOPED_TRACE(cue.name);
    MakeTone(cue.name, cue.tone, cue.lengthMs);
    if (SinkSuspends()) {
      ASSERT_TRUE(server_->WaitUntilSuspended()) << server_->SinkState();
    }
    const std::size_t mark = Mark();
    player.Play(cue.name, cue.wait);
    const std::vector<HeardTone> heard = HeardSince(mark, cue.lengthMs + 400);
    ASSERT_EQ(heard.size(), 1u) << Describe(heard, kFrequencies);
    EXPECT_EQ(heard[0].tone, cue.tone);
    EXPECT_NEAR(heard[0].lengthMs, cue.lengthMs, kLengthToleranceMs) << Describe(heard, kFrequencies);
  }
}

}  // namespace
}  // namespace sound_test
