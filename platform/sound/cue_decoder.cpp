#include "platform/sound/cue_decoder.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstring>

namespace platform::sound {
namespace {

std::uint32_t ReadLe32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

std::uint32_t ReadBe32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// libsndfile plays whatever part of a cut-off RIFF or AIFF file is present. A
// cue that ends early is damaged, so compare the container's own length field
// with the file's size. Writers that stream leave the field 0 or all ones, which
// means "unknown" and is accepted.
bool ContainerFitsFile(int fd, const struct stat& info) {
  unsigned char head[8];
  if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return false;
  std::uint32_t declared;
  if (std::memcmp(head, "RIFF", 4) == 0) {
    declared = ReadLe32(head + 4);
  } else if (std::memcmp(head, "RIFX", 4) == 0 || std::memcmp(head, "FORM", 4) == 0) {
    declared = ReadBe32(head + 4);
  } else {
    return true;  // Other containers are left to libsndfile's own checks.
  }
  if (declared == 0 || declared == 0xffffffffu) return true;
  return std::uint64_t{declared} + 8 <= static_cast<std::uint64_t>(info.st_size);
}

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

int OpenCueFile(const char* fileName, struct stat* info) {
  if (fileName == nullptr || *fileName == '\0') return -1;
  int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::shared_ptr<const DecodedCue> DecodeCue(int fd, const struct stat& info) {
  if (!ContainerFitsFile(fd, info) || lseek(fd, 0, SEEK_SET) != 0) return nullptr;
  SF_INFO format{};
  std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_fd(fd, SFM_READ, &format, SF_FALSE));
  if (!file) return nullptr;
  if (format.channels < 1 || format.channels > kMaxCueChannels || format.samplerate < kMinCueRate ||
      format.samplerate > kMaxCueRate || format.frames <= 0) {
    return nullptr;
  }
  // A header's frame count is only a claim: read in chunks rather than trust it
  // for one allocation, and call the file damaged when it delivers fewer frames.
  const auto maxFrames = static_cast<sf_count_t>(kMaxCueSamples / format.channels);
  const sf_count_t wanted = format.frames < maxFrames ? format.frames : maxFrames;
  auto cue = std::make_shared<DecodedCue>();
  cue->channels = format.channels;
  cue->rate = format.samplerate;
  constexpr sf_count_t kChunkFrames = 16384;
  sf_count_t got = 0;
  while (got < wanted) {
    const sf_count_t chunk = wanted - got < kChunkFrames ? wanted - got : kChunkFrames;
    cue->samples.resize(static_cast<std::size_t>((got + chunk) * format.channels));
    const sf_count_t n = sf_readf_float(file.get(), cue->samples.data() + got * format.channels, chunk);
    if (n <= 0) break;
    got += n;
  }
  if (got < wanted || sf_error(file.get()) != SF_ERR_NO_ERROR) return nullptr;
  cue->samples.resize(static_cast<std::size_t>(got * format.channels));
  cue->samples.shrink_to_fit();
  return cue;
}

}  // namespace platform::sound
