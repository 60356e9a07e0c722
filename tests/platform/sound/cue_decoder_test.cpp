// Which files become playable cues and what they decode to, and when the cache
// reuses a decoded cue.
#include "platform/sound/cue_decoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/sound/cue_cache.h"
#include "tests/platform/sound/test_cues.h"

namespace sound_test {
namespace {

class CueDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorvane-cues-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(CueDecoderTest, DecodesEveryChannelCountAndRateInRange) {
  struct Case {
    int channels, rate, format, lengthMs;
  };
  const Case cases[] = {
      {1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100},  {2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 50},
      {8, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 20},   {1, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 300},
      {1, 96000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 40}, {2, 16000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 70},
  };
  platform::sound::CueCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.rate << " Hz");
    ToneFile tone{
        .frequency = 500, .lengthMs = c.lengthMs, .rate = c.rate, .channels = c.channels, .format = c.format};
    ASSERT_TRUE(WriteTone("cue", tone));
    auto cue = cache.Load("cue");
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->channels, c.channels);
    EXPECT_EQ(cue->rate, c.rate);
    EXPECT_EQ(cue->Frames(), static_cast<std::size_t>(c.rate) * c.lengthMs / 1000);
    EXPECT_EQ(cue->DurationUsec(), static_cast<std::uint64_t>(c.lengthMs) * 1000);
    // The samples are the tone, not silence or noise: its peak is the amplitude.
    float peak = 0;
    for (float s : cue->samples) peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 0.5, 0.02);
  }
}

TEST_F(CueDecoderTest, RejectsWhatIsNotACompleteSaneSoundFile) {
  ASSERT_TRUE(WriteTone("good.wav", {.lengthMs = 500}));
  const std::string good = ReadBytes("good.wav");
  ASSERT_TRUE(WriteBytes("truncated.wav", good.substr(0, good.size() / 2)));
  ASSERT_TRUE(WriteBytes("header-only.wav", good.substr(0, 44)));
  ASSERT_TRUE(WriteBytes("empty.wav", ""));
  ASSERT_TRUE(WriteBytes("rate-1hz.wav", good));
  ASSERT_TRUE(PatchLe32("rate-1hz.wav", 24, 1));
  ASSERT_TRUE(WriteBytes("rate-1ghz.wav", good));
  ASSERT_TRUE(PatchLe32("rate-1ghz.wav", 24, 1000000000));
  ASSERT_TRUE(WriteTone("nine-channels.wav", {.channels = 9}));
  ASSERT_EQ(mkfifo("fifo.wav", 0600), 0);
  ASSERT_EQ(mkdir("directory.wav", 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", "device.wav"), 0);
  // A FIFO that a writer keeps fed with a whole sound file is still no cue file.
  ASSERT_TRUE(WriteTone("short.wav", {.lengthMs = 50}));
  const std::string shortTone = ReadBytes("short.wav");
  ASSERT_EQ(mkfifo("fed-fifo.wav", 0600), 0);
  const int writer = open("fed-fifo.wav", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, shortTone.data(), shortTone.size()), static_cast<ssize_t>(shortTone.size()));
  platform::sound::CueCache cache;
  EXPECT_EQ(cache.Load("fed-fifo.wav"), nullptr);
  close(writer);
  for (const char* name :
       {"truncated.wav", "header-only.wav", "empty.wav", "rate-1hz.wav", "rate-1ghz.wav", "nine-channels.wav",
        "fifo.wav", "directory.wav", "device.wav", "missing.wav", ""}) {
    EXPECT_EQ(cache.Load(name), nullptr) << name;
  }
  EXPECT_EQ(cache.Load(nullptr), nullptr);
  // The same bytes whole are fine, so the rejections above are the damage's doing.
  EXPECT_NE(cache.Load("good.wav"), nullptr);
}

TEST_F(CueDecoderTest, StreamedWavWithUnknownLengthIsAccepted) {
  // Writers that stream to a pipe cannot go back to fill in the RIFF length.
  ASSERT_TRUE(WriteTone("streamed.wav", {.lengthMs = 100}));
  ASSERT_TRUE(PatchLe32("streamed.wav", 4, 0xffffffffu));
  platform::sound::CueCache cache;
  auto cue = cache.Load("streamed.wav");
  ASSERT_NE(cue, nullptr);
  EXPECT_EQ(cue->Frames(), 4410u);
}

TEST_F(CueDecoderTest, CacheReusesACueUntilItsFileChanges) {
  platform::sound::CueCache cache;
  ASSERT_TRUE(WriteTone("a.wav", {.lengthMs = 100}));
  auto first = cache.Load("a.wav");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.Load("a.wav"), first);

  // Rewritten in place with the same size: only the modification time differs.
  struct stat before {};
  ASSERT_EQ(stat("a.wav", &before), 0);
  ASSERT_TRUE(WriteTone("a.wav", {.frequency = 700, .lengthMs = 100}));
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
  ASSERT_EQ(utimensat(AT_FDCWD, "a.wav", times, 0), 0);
  auto second = cache.Load("a.wav");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_NE(second->samples, first->samples);

  // Replaced by another file, and then gone.
  ASSERT_TRUE(WriteTone("b.wav", {.lengthMs = 200}));
  ASSERT_EQ(rename("b.wav", "a.wav"), 0);
  auto third = cache.Load("a.wav");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->Frames(), 8820u);
  ASSERT_EQ(unlink("a.wav"), 0);
  EXPECT_EQ(cache.Load("a.wav"), nullptr);
}

}  // namespace
}  // namespace sound_test
