// Files that cannot be played and a sound server that goes away: silence, no
// output, no hang, and sound again once the server is back.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/sound/pulse_cue_player.h"
#include "tests/platform/sound/sound_fixture.h"

namespace sound_test {
namespace {

using std::chrono::milliseconds;

class PulseCuePlayerFailureTest : public SoundServerTest {};

constexpr double kUnnamedHeadMs = 5;

// Each maker leaves something named like a cue that must not be played.
struct BadCue {
  const char* name;
  std::function<bool(const std::string&)> make;
};

std::string ValidToneBytes(int lengthMs) {
  ToneFile tone;
  tone.lengthMs = lengthMs;
  tone.frequency = kFrequencies[kB];
  if (!WriteTone("template.wav", tone)) return {};
  return ReadBytes("template.wav");
}

bool ToneWithField(const std::string& path, long offset, unsigned value, int bytes) {
  if (!WriteBytes(path, ValidToneBytes(300))) return false;
  return bytes == 2 ? PatchLe16(path, offset, value) : PatchLe32(path, offset, value);
}

const BadCue kBadCues[] = {
    {"empty.wav", [](const std::string& p) { return WriteBytes(p, ""); }},
    {"text.wav", [](const std::string& p) { return WriteBytes(p, "This is not a sound.\n"); }},
    {"garbage.wav",
     [](const std::string& p) {
       std::string bytes(8192, '\0');
       unsigned x = 12345;
       for (char& c : bytes) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
       return WriteBytes(p, bytes);
     }},
    {"header-only.wav",
     [](const std::string& p) { return WriteBytes(p, ValidToneBytes(300).substr(0, 44)); }},
    {"cut-header.wav", [](const std::string& p) { return WriteBytes(p, ValidToneBytes(300).substr(0, 30)); }},
    {"truncated.wav",
     [](const std::string& p) {
       const std::string bytes = ValidToneBytes(500);
       return WriteBytes(p, bytes.substr(0, bytes.size() * 6 / 10));
     }},
    {"no-channels.wav", [](const std::string& p) { return ToneWithField(p, 22, 0, 2); }},
    {"nine-channels.wav",
     [](const std::string& p) {
       ToneFile tone;
       tone.channels = 9;
       tone.frequency = kFrequencies[kB];
       return WriteTone(p, tone);
     }},
    {"rate-1hz.wav", [](const std::string& p) { return ToneWithField(p, 24, 1, 4); }},
    {"rate-4mhz.wav", [](const std::string& p) { return ToneWithField(p, 24, 4000000, 4); }},
    {"fifo.wav", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
    {"directory.wav", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
    {"device.wav", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
    {"dangling.wav", [](const std::string& p) { return symlink("nowhere.wav", p.c_str()) == 0; }},
};

TEST_F(PulseCuePlayerFailureTest, UnplayableFilesAreSilentQuietAndReturn) {
  MakeTone("long.wav", kA, 1000);
  auto player = std::make_shared<platform::PulseCuePlayer>(Options());
  for (const BadCue& bad : kBadCues) {
    SCOPED_TRACE(bad.name);
    ASSERT_TRUE(bad.make(bad.name));
    const std::size_t mark = Mark();
    player->Play("long.wav", false);
    StderrCapture output;
    const char* name = bad.name;
    // A blocking open of the FIFO would never return: a hang fails the test and
    // the player is left behind with the stuck call.
    const bool returned = ReturnsInTime([player, name] {
      player->Play(name, false);
      player->Play(name, true);
    });
    EXPECT_EQ(output.Finish(), "");
    if (!returned) {
      ADD_FAILURE() << "Play did not return";
      player = std::make_shared<platform::PulseCuePlayer>(Options());
      continue;
    }
    // At most the head of the long cue is heard; nothing of the bad file. A head
    // of a few milliseconds is less than a period of its tone and cannot be named.
    const std::vector<HeardTone> heard = HeardSince(mark, 1300);
    ASSERT_LE(heard.size(), 1u) << Describe(heard, kFrequencies);
    if (!heard.empty()) {
      if (heard[0].lengthMs > kUnnamedHeadMs) {
        EXPECT_EQ(heard[0].tone, kA) << Describe(heard, kFrequencies);
      }
      EXPECT_LT(heard[0].lengthMs, 500);
    }
  }
}

TEST_F(PulseCuePlayerFailureTest, WaitingCueReturnsWhenTheServerHangs) {
  MakeTone("first.wav", kA, 100);
  MakeTone("waited.wav", kB, 300);
  MakeTone("later.wav", kC, 200);
  auto player = std::make_shared<platform::PulseCuePlayer>(Options());
  player->Play("first.wav", true);  // Connected before the server stops answering.
  server_->Freeze();
  const bool returned = ReturnsInTime([player] { player->Play("waited.wav", true); });
  server_->Thaw();
  ASSERT_TRUE(returned) << "a waiting cue hung on a server that does not answer";
  // The player is still usable once the server answers again.
  const std::size_t mark = Mark();
  player->Play("later.wav", false);
  const std::vector<HeardTone> heard = HeardSince(mark, 4000);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back().tone, kC) << Describe(heard, kFrequencies);
  EXPECT_NEAR(heard.back().lengthMs, 200, kLengthToleranceMs) << Describe(heard, kFrequencies);
}

class RestartCase : public PulseCuePlayerFailureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RestartCase, PlaysAgainAfterTheServerRestarted) {
  const bool playWhileDown = GetParam();
  MakeTone("before.wav", kA, 200);
  MakeTone("after.wav", kC, 200);
  platform::PulseCueOptions options = Options();
  // A cue played while the server is down makes a failed attempt; without this
  // the next attempt would wait out the retry interval.
  if (playWhileDown) options.retryInterval = milliseconds(0);
  auto player = std::make_shared<platform::PulseCuePlayer>(options);

  std::size_t mark = Mark();
  player->Play("before.wav", true);
  std::vector<HeardTone> heard = HeardSince(mark, 400);
  ASSERT_EQ(heard.size(), 1u) << Describe(heard, kFrequencies);

  KillServer();
  if (playWhileDown) {
    StderrCapture output;
    EXPECT_TRUE(ReturnsInTime([player] {
      player->Play("before.wav", false);
      player->Play("before.wav", true);
    }));
    EXPECT_EQ(output.Finish(), "");
  }
  RestartServer();

  mark = Mark();
  player->Play("after.wav", false);
  heard = HeardSince(mark, 600);
  ASSERT_EQ(heard.size(), 1u) << Describe(heard, kFrequencies);
  EXPECT_EQ(heard[0].tone, kC);
  EXPECT_NEAR(heard[0].lengthMs, 200, kLengthToleranceMs) << Describe(heard, kFrequencies);
}

INSTANTIATE_TEST_SUITE_P(PulseCuePlayerFailureTest, RestartCase, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "PlayedWhileDown" : "IdleWhileDown";
                         });

}  // namespace
}  // namespace sound_test
