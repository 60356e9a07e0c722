// Which files become playable cues and what they decode to, and when the cache
// reuses a decoded cue.
#include "platform/sound/cue_decoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <span>

#include "platform/sound/cue_cache.h"
#include "tests/platform/sound/test_cues.h"

namespace sound_test {
namespace {

// Little-endian fields and chunks, for files laid out by hand.
std::string Le(std::uint32_t value, int bytes = 4) {
  std::string out;
  // Low byte first, and bytes beyond the requested width are dropped: Le(400) gives 90 01 00 00
  // and Le(400, 2) gives 90 01.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// The declared size is separate from the body so that a test can write a chunk that lies about its
// length. The pad byte follows the real body size, not the declared one: a body of 3 bytes gets
// one pad byte, which the size doesn't count.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t declared) {
  return id + Le(declared) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
std::string Chunk(const std::string& id, const std::string& body) {
  return Chunk(id, body, static_cast<std::uint32_t>(body.size()));
}

std::string Riff(const std::string& chunks, std::uint32_t declared) {
  return "RIFF" + Le(declared) + "WAVE" + chunks;
}
std::string Riff(const std::string& chunks) {
  // The RIFF size covers the 4 bytes of "WAVE" and the chunks, but not the 8 bytes of tag and size
  // before them.
  return Riff(chunks, static_cast<std::uint32_t>(chunks.size() + 4));
}

// 16-bit mono PCM at 8 kHz (or the encoding tag given), and frames of a ramp.
std::string Fmt(std::uint32_t tag = 1) {
  // In order: encoding tag, 1 channel, 8000 frames a second, 16000 bytes a second, 2 bytes a
  // frame, 16 bits a sample. The byte rate is 8000 * 2 and must follow if the others change.
  return Chunk("fmt ", Le(tag, 2) + Le(1, 2) + Le(8000) + Le(16000) + Le(2, 2) + Le(16, 2));
}
std::string Samples(int frames) {
  std::string out;
  // Steps of 64 stay within a signed 16-bit sample up to frame 511 (32704); frame 512 would wrap
  // to a negative value.
  for (int i = 0; i < frames; ++i) out += Le(static_cast<std::uint32_t>(i * 64), 2);
  return out;
}

// Decodes from memory, with no file or cache involved. A null result means the bytes were refused.
std::shared_ptr<const platform::sound::DecodedCue> Decode(const std::string& bytes) {
  return platform::sound::DecodeCueBytes(
      std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

std::string FromHex(std::string_view hex) {
  std::string out;
  // Takes two digits at a time, and the bound i + 1 leaves out an unpaired last digit. Zero bytes
  // are kept, since the result is built by appending characters.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// Gives each test an empty directory of its own and makes it the working directory, so tests can
// use bare file names. The working directory belongs to the whole process, so these tests can't
// share one process in parallel threads.
class CueDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quorvane-cues-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Steps out first, so that the process isn't left in a directory that no longer exists.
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
    // Each case rewrites the same file, and one cache serves them all, so a stale cue would show
    // up as a wrong rate. The name has no extension, which means the format has to be found from
    // the content.
    ASSERT_TRUE(WriteTone("cue", tone));
    auto cue = cache.Load("cue");
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->channels, c.channels);
    EXPECT_EQ(cue->rate, c.rate);
    // For 44100 Hz and 50 ms this is 44100 * 50 / 1000 = 2205 frames, whatever the channel count.
    EXPECT_EQ(cue->Frames(), static_cast<std::size_t>(c.rate) * c.lengthMs / 1000);
    EXPECT_EQ(cue->DurationUsec(), static_cast<std::uint64_t>(c.lengthMs) * 1000);
    // The samples are the tone, not silence or noise: its peak is the amplitude.
    float peak = 0;
    for (float s : cue->samples) peak = std::max(peak, std::abs(s));
    // The margin leaves room for 8-bit samples, whose step is 1/128 or about 0.008, and for crests
    // that fall between two samples.
    EXPECT_NEAR(peak, 0.5, 0.02);
  }
}

TEST_F(CueDecoderTest, DecodesTheCompressedWavEncodingsOfOldSoundFiles) {
  struct Case {
    const char* what;
    int channels, rate, format;
  };
  const Case cases[] = {
      {"Microsoft ADPCM", 1, 22050, SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM},
      {"IMA ADPCM", 2, 11025, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM},
  };
  platform::sound::CueCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToneFile tone{
        .frequency = 500, .lengthMs = 200, .rate = c.rate, .channels = c.channels, .format = c.format};
    ASSERT_TRUE(WriteTone(std::string(c.what) + ".wav", tone));
    auto cue = cache.Load((std::string(c.what) + ".wav").c_str());
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->channels, c.channels);
    EXPECT_EQ(cue->rate, c.rate);
    // Whole blocks: the length is the tone's, give or take the last block's padding.
    EXPECT_GE(cue->Frames(), static_cast<std::size_t>(c.rate) / 5 - 1);
    // A fifth of the rate is 200 ms of frames: at 22050 Hz that is 4410, so 4409 to 6458 frames
    // pass.
    EXPECT_LE(cue->Frames(), static_cast<std::size_t>(c.rate) / 5 + 2048);
    float peak = 0;
    for (float s : cue->samples) peak = std::max(peak, std::abs(s));
    // Wider than the margin for the other formats because ADPCM is lossy.
    EXPECT_NEAR(peak, 0.5, 0.1);
  }
}

TEST_F(CueDecoderTest, RejectsWhatIsNotACompleteSaneSoundFile) {
  ASSERT_TRUE(WriteTone("good.wav", {.lengthMs = 500}));
  const std::string good = ReadBytes("good.wav");
  ASSERT_TRUE(WriteBytes("truncated.wav", good.substr(0, good.size() / 2)));
  // 44 bytes is the length of a plain PCM WAV header, so the samples it declares are missing
  // altogether.
  ASSERT_TRUE(WriteBytes("header-only.wav", good.substr(0, 44)));
  ASSERT_TRUE(WriteBytes("empty.wav", ""));
  ASSERT_TRUE(WriteBytes("rate-1hz.wav", good));
  // Byte 24 of a plain WAV header holds the sample rate. The rest of the file stays intact, so the
  // rate alone is at fault.
  ASSERT_TRUE(PatchLe32("rate-1hz.wav", 24, 1));
  ASSERT_TRUE(WriteBytes("rate-1ghz.wav", good));
  ASSERT_TRUE(PatchLe32("rate-1ghz.wav", 24, 1000000000));
  // One more than the eight channels that the first test accepts.
  ASSERT_TRUE(WriteTone("nine-channels.wav", {.channels = 9}));
  // Nothing writes to this FIFO, so an ordinary blocking open for reading would hang the test
  // here.
  ASSERT_EQ(mkfifo("fifo.wav", 0600), 0);
  ASSERT_EQ(mkdir("directory.wav", 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", "device.wav"), 0);
  // A FIFO that a writer keeps fed with a whole sound file is still no cue file.
  ASSERT_TRUE(WriteTone("short.wav", {.lengthMs = 50}));
  const std::string shortTone = ReadBytes("short.wav");
  ASSERT_EQ(mkfifo("fed-fifo.wav", 0600), 0);
  // On Linux, opening a FIFO for both reading and writing doesn't wait for another end, and
  // O_NONBLOCK keeps the write from stalling. The descriptor stays open across the load because a
  // FIFO drops its contents once its last descriptor is closed.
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

TEST(CueStructure, EveryChunkMustLieInsideItsContainer) {
  const std::string data = Chunk("data", Samples(100));
  // "Dial tone" has 9 bytes, so INAM gets a pad byte and takes 18 bytes with its header; the LIST
  // then declares 22.
  const std::string info = Chunk("LIST", "INFO" + Chunk("INAM", "Dial tone"));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Most rows build a file from good parts with one thing wrong, so a row that gets accepted
  // points at the missing check. In the sub-chunk row, INAM declares 40 bytes but has 4, while the
  // LIST around it declares its true size.
  const Case refused[] = {
      // Once looped for ever inside the decoding library.
      {"a LIST of four gigabytes", FromHex("5249464600000000574156454c495354fffffffffffffffff7ffffff")},
      {"a LIST of four gigabytes after the samples", Riff(Fmt() + data + "LIST" + Le(0xffffffffu) + "INFO")},
      {"a LIST sub-chunk past its LIST",
       Riff(Fmt() + Chunk("LIST", "INFO" + Chunk("INAM", "Dial", 40)) + data)},
      {"a LIST too short for its type", Riff(Fmt() + Chunk("LIST", "IN") + data)},
      {"a chunk past the RIFF", Riff(Fmt() + data + Chunk("junk", "abcd", 5000))},
      {"samples past the end of the file", Riff(Fmt() + Chunk("data", Samples(100), 400))},
      {"a header cut after the samples", Riff(Fmt() + data + "jun")},
      {"a RIFF longer than the file", Riff(Fmt() + data, 5000)},
      {"samples before the format", Riff(data + Fmt())},
      {"no format", Riff(data)},
      {"no samples", Riff(Fmt())},
      {"no frames", Riff(Fmt() + Chunk("data", ""))},
      {"two formats", Riff(Fmt() + Fmt() + data)},
      {"two sample chunks", Riff(Fmt() + data + data)},
      {"a format too short", Riff(Chunk("fmt ", Le(1, 2) + Le(1, 2) + Le(8000)) + data)},
      {"a compressed encoding", Riff(Fmt(2) + data)},
      {"plain text", "Dial the number and wait for the tone.\n"},
      {"nothing", ""},
  };
  for (const Case& c : refused) EXPECT_EQ(Decode(c.bytes), nullptr) << c.what;

  // What real writers leave is read, each time all 100 frames.
  const Case accepted[] = {
      {"plain", Riff(Fmt() + data)},
      {"a LIST before and after the samples", Riff(Fmt() + info + data + info)},
      {"a LIST in a LIST",
       Riff(Fmt() + Chunk("LIST", "adtl" + Chunk("LIST", "INFO" + Chunk("INAM", "x"))) + data)},
      {"an odd chunk with its pad byte", Riff(Fmt() + Chunk("junk", "abc") + data)},
      {"the last pad byte left out", Riff(Fmt() + data + "junk" + Le(3) + "abc")},
      {"bytes after the RIFF", Riff(Fmt() + data) + "trailing"},
      {"a streamed RIFF", Riff(Fmt() + data, 0xffffffffu)},
      {"a streamed RIFF and data", Riff(Fmt() + "data" + Le(0xffffffffu) + Samples(100), 0)},
  };
  // Sizes of 0xffffffff or 0 stand for a length that a streaming writer didn't know and are
  // accepted, unlike the ordinary but wrong 5000 above. Bytes after the RIFF must not add frames.
  for (const Case& c : accepted) {
    auto cue = Decode(c.bytes);
    ASSERT_NE(cue, nullptr) << c.what;
    EXPECT_EQ(cue->Frames(), 100u) << c.what;
    EXPECT_EQ(cue->rate, 8000) << c.what;
    // Frame 99 was written as 99 * 64 = 6336, which scales to about 0.1934. Reading from a wrong
    // offset would change the value even if the frame count were right.
    EXPECT_NEAR(cue->samples[99], 99 * 64 / 32768.0, 1e-6) << c.what;
  }
}

std::string Be(std::uint32_t value, int bytes = 4) {
  std::string out;
  // High byte first, the reverse of Le: Be(400) gives 00 00 01 90.
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
  return out;
}
std::string BeChunk(const std::string& id, const std::string& body) {
  return id + Be(static_cast<std::uint32_t>(body.size())) + body +
         (body.size() % 2 ? std::string(1, '\0') : "");
}
std::string Form(const std::string& type, const std::string& chunks) {
  return "FORM" + Be(static_cast<std::uint32_t>(chunks.size() + 4)) + type + chunks;
}

TEST_F(CueDecoderTest, AiffAndFlacAreCheckedAsStrictly) {
  // 100 frames of 16-bit mono at 8000 Hz (an 80-bit extended number in the COMM chunk).
  const std::string rate8k("\x40\x0c\xfa\x00\x00\x00\x00\x00\x00\x00", 10);
  const std::string comm = BeChunk("COMM", Be(1, 2) + Be(100) + Be(16, 2) + rate8k);
  const std::string aifcComm = BeChunk("COMM", Be(1, 2) + Be(100) + Be(16, 2) + rate8k + "NONE" + "\0\0");
  // Two zero words, the offset and block size, come before the samples; 200 bytes are 100 frames
  // of 2 bytes, matching COMM.
  const std::string ssnd = BeChunk("SSND", Be(0) + Be(0) + std::string(200, '\x10'));
  ASSERT_NE(Decode(Form("AIFF", comm + ssnd)), nullptr);
  // The one-byte MARK body is odd, so the samples are found just when the pad byte is skipped as
  // well.
  EXPECT_EQ(Decode(Form("AIFF", comm + BeChunk("MARK", "x") + ssnd))->Frames(), 100u);
  EXPECT_EQ(Decode(Form("AIFC", aifcComm + ssnd))->Frames(), 100u);

  ASSERT_TRUE(WriteTone("good.flac", {.lengthMs = 50, .format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16}));
  const std::string flac = ReadBytes("good.flac");
  ASSERT_NE(Decode(flac), nullptr);
  std::string notStreamInfoFirst = flac, blockPastTheFile = flac;
  notStreamInfoFirst[4] = 4;  // the first block becomes a comment block
  // Bytes 5 to 7 are the block's length, 24 bits with the high byte first, so it now claims
  // 8388607 bytes.
  blockPastTheFile.replace(5, 3, "\x7f\xff\xff");

  // The last row keeps 42 bytes: the 4-byte marker, a 4-byte block header and 34 bytes of stream
  // information, with no audio after them.
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"AIFF samples before the format", Form("AIFF", ssnd + comm)},
      {"AIFF chunk past the FORM", Form("AIFF", comm + ssnd + "MARK" + Be(5000) + "ab")},
      {"AIFF FORM longer than the file", "FORM" + Be(9000) + "AIFF" + comm + ssnd},
      {"AIFF without samples", Form("AIFF", comm)},
      {"AIFF-C compressed",
       Form("AIFC", BeChunk("COMM", Be(1, 2) + Be(100) + Be(16, 2) + rate8k + "ima4\0\0") + ssnd)},
      {"FLAC whose first block is not the stream information", notStreamInfoFirst},
      {"FLAC block past the file", blockPastTheFile},
      {"FLAC without frames", flac.substr(0, 42)},
  };
  for (const auto& c : refused) EXPECT_EQ(Decode(c.bytes), nullptr) << c.what;
}

TEST_F(CueDecoderTest, TheCallersDescriptorStaysOpenAndItsOwn) {
  // The decoding library once closed a descriptor it could not identify, and the
  // caller's close then hit whatever the audio thread had opened in between.
  ASSERT_TRUE(WriteBytes("text.wav", "not a sound at all, only words\n"));
  ASSERT_TRUE(WriteBytes("hang.wav", FromHex("5249464600000000574156454c495354fffffffffffffffff7ffffff")));
  ASSERT_TRUE(WriteTone("good.wav", {.lengthMs = 20}));
  // Covers a file that isn't a sound, one with a broken structure and one that decodes, since each
  // may leave the decoder by a different path.
  for (const char* name : {"text.wav", "hang.wav", "good.wav"}) {
    struct stat info {};
    const int fd = platform::sound::OpenCueFile(name, &info);
    ASSERT_GE(fd, 0) << name;
    (void)platform::sound::DecodeCue(fd, info);
    // F_GETFD fails on a closed descriptor, so this shows that the decoder left it open.
    EXPECT_NE(fcntl(fd, F_GETFD), -1) << name;
    EXPECT_EQ(close(fd), 0) << name;
  }
}

TEST_F(CueDecoderTest, EachFileIsDecodedOncePerIdentity) {
  ASSERT_TRUE(WriteTone("short.wav", {.lengthMs = 50}));
  ASSERT_TRUE(WriteBytes("damaged.wav", FromHex("5249464600000000574156454c495354fffffffffffffffff7ffffff")));
  // Over the length kept freely, as a long "SndRcv.wav" played at every tick of traffic.
  ASSERT_TRUE(WriteTone("long.wav", {.lengthMs = 187500, .rate = 8000}));
  ASSERT_TRUE(WriteBytes("huge.wav", ""));
  // Extends the empty file to 2 GiB without writing any data.
  ASSERT_EQ(truncate("huge.wav", off_t{2} << 30), 0);  // sparse: refused by its size alone
  platform::sound::CueCache cache;
  for (const char* name : {"short.wav", "damaged.wav", "long.wav", "huge.wav"}) {
    SCOPED_TRACE(name);
    const std::size_t before = cache.Decodes();
    const auto first = cache.Load(name);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cache.Load(name), first);
    // For the two refused files the pointers compared above are both null, so this count is what
    // shows that a refusal is remembered too.
    EXPECT_EQ(cache.Decodes(), before + 1);
  }
  // 187.5 seconds at 8000 Hz.
  EXPECT_EQ(cache.Load("long.wav")->Frames(), 1500000u);
  // The others are still known while the long one is.
  const std::size_t known = cache.Decodes();
  for (const char* name : {"short.wav", "damaged.wav", "long.wav", "huge.wav"}) (void)cache.Load(name);
  EXPECT_EQ(cache.Decodes(), known);

  // A new modification time is a new file; so is a second long cue, which takes the
  // first one's place.
  struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  // UTIME_NOW in the nanoseconds field sets the present time and the seconds are ignored. The
  // content is unchanged, so the file is decoded again and refused again.
  ASSERT_EQ(utimensat(AT_FDCWD, "damaged.wav", now, 0), 0);
  EXPECT_EQ(cache.Load("damaged.wav"), nullptr);
  EXPECT_EQ(cache.Decodes(), known + 1);
  ASSERT_EQ(std::filesystem::copy_file("long.wav", "long2.wav"), true);
  EXPECT_NE(cache.Load("long2.wav"), nullptr);
  EXPECT_NE(cache.Load("long.wav"), nullptr);
  // One decode for the touched file, one for long2.wav, and one for long.wav, which long2.wav had
  // displaced.
  EXPECT_EQ(cache.Decodes(), known + 3);
}

TEST_F(CueDecoderTest, StreamedWavWithUnknownLengthIsAccepted) {
  // Writers that stream to a pipe cannot go back to fill in the RIFF length.
  ASSERT_TRUE(WriteTone("streamed.wav", {.lengthMs = 100}));
  // Byte 4 is the RIFF size; the data chunk keeps its true length.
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
  // Moves the time by a single nanosecond, so a cache that compared whole seconds would miss the
  // change. At 999999999 it wraps to 0, which still differs.
  times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
  ASSERT_EQ(utimensat(AT_FDCWD, "a.wav", times, 0), 0);
  auto second = cache.Load("a.wav");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_NE(second->samples, first->samples);

  // Replaced by another file, and then gone.
  ASSERT_TRUE(WriteTone("b.wav", {.lengthMs = 200}));
  // The rename puts a different file under the old name, so the cache has to look at the file
  // again and not just at its path.
  ASSERT_EQ(rename("b.wav", "a.wav"), 0);
  auto third = cache.Load("a.wav");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->Frames(), 8820u);
  ASSERT_EQ(unlink("a.wav"), 0);
  // A cue decoded earlier must not be served once its file is gone.
  EXPECT_EQ(cache.Load("a.wav"), nullptr);
}

}  // namespace
}  // namespace sound_test
