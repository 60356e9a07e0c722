#include "platform/sound/cue_decoder.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/sound/cue_container.h"

namespace platform::sound {
namespace {

// libsndfile reads the checked copy from memory. Given a descriptor it may close it
// itself when it cannot identify the file, whatever it was told, and the caller's own
// close then shuts whatever the audio thread opened in between.
struct MemoryFile {
  const std::vector<unsigned char>* bytes;
  sf_count_t at = 0;
};

sf_count_t Length(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file->bytes->size());
  sf_count_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? size : 0;
  if (offset < -base || offset > size - base) return -1;
  file->at = base + offset;
  return file->at;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file->bytes->size());
  const sf_count_t n = std::clamp<sf_count_t>(size - file->at, 0, std::max<sf_count_t>(count, 0));
  std::memcpy(out, file->bytes->data() + file->at, static_cast<std::size_t>(n));
  file->at += n;
  return n;
}

sf_count_t Write(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t Tell(void* user) {
  return static_cast<MemoryFile*>(user)->at;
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
  if (info.st_size <= 0 || static_cast<std::uint64_t>(info.st_size) > kMaxCueFileBytes) return nullptr;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n <= 0) return nullptr;  // an error, or the file shrank while it was read
    got += static_cast<std::size_t>(n);
  }
  return DecodeCueBytes(bytes);
}

std::shared_ptr<const DecodedCue> DecodeCueBytes(std::span<const unsigned char> bytes) {
  std::optional<std::vector<unsigned char>> checked = CheckedCueFile(bytes);
  if (!checked) return nullptr;
  MemoryFile memory{&*checked};
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO format{};
  std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_virtual(&io, SFM_READ, &format, &memory));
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
