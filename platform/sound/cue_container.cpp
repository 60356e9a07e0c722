#include "platform/sound/cue_container.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform::sound {
namespace {

using Bytes = std::span<const unsigned char>;
using Out = std::vector<unsigned char>;

constexpr int kMaxChannels = 8;
constexpr double kMinRate = 1000;
constexpr double kMaxRate = 384000;
// LIST chunks may hold LIST chunks; real files nest one or two deep.
constexpr int kMaxListDepth = 4;

std::uint32_t Le16(const unsigned char* p) {
  return p[0] | (p[1] << 8);
}
std::uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint32_t Be16(const unsigned char* p) {
  return (p[0] << 8) | p[1];
}
std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
bool Is(const unsigned char* p, const char* id) {
  return std::memcmp(p, id, 4) == 0;
}

void PutId(Out& out, const char* id) {
  out.insert(out.end(), id, id + 4);
}
void Put32(Out& out, std::uint32_t v, bool bigEndian) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<unsigned char>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

struct Chunk {
  std::size_t body = 0;
  std::size_t size = 0;
};

// A chunk's body, with the pad byte that keeps the next one at an even offset.
void PutChunk(Out& out, const char* id, Bytes file, Chunk chunk, bool bigEndian) {
  PutId(out, id);
  Put32(out, static_cast<std::uint32_t>(chunk.size), bigEndian);
  out.insert(out.end(), file.begin() + chunk.body, file.begin() + chunk.body + chunk.size);
  if (chunk.size & 1) out.push_back(0);
}
std::uint32_t PaddedChunk(Chunk chunk) {
  return static_cast<std::uint32_t>(8 + chunk.size + (chunk.size & 1));
}

// The end of a chunk's pad byte; writers often leave out the last one.
std::size_t Next(Chunk chunk, std::size_t end) {
  return std::min(chunk.body + chunk.size + (chunk.size & 1), end);
}

// The end of the outer container: its length field, or the file's end where a writer that
// streams could not fill it in. Zero when the field claims more than the file holds.
std::size_t ContainerEnd(Bytes file, bool bigEndian) {
  const std::uint32_t declared = bigEndian ? Be32(&file[4]) : Le32(&file[4]);
  if (declared == 0 || declared == 0xffffffffu) return file.size();
  if (declared < 4 || declared > file.size() - 8) return 0;
  return 8 + std::size_t{declared};
}

bool SubChunksFit(Bytes file, std::size_t begin, std::size_t end, int depth) {
  for (std::size_t at = begin; at < end;) {
    if (end - at < 8) return false;
    const Chunk chunk{at + 8, Le32(&file[at + 4])};
    if (chunk.size > end - chunk.body) return false;
    if (Is(&file[at], "LIST") && (chunk.size < 4 || depth >= kMaxListDepth ||
                                  !SubChunksFit(file, chunk.body + 4, chunk.body + chunk.size, depth + 1))) {
      return false;
    }
    at = Next(chunk, end);
  }
  return true;
}

bool RateFits(double rate) {
  return rate >= kMinRate && rate <= kMaxRate;
}

// Integer PCM, IEEE float, A-law and mu-law, plain or in the extensible form.
bool WaveEncodingFits(std::uint32_t tag) {
  return tag == 1 || tag == 3 || tag == 6 || tag == 7;
}

// The compressed encodings that sound files of dial-up days often carry: Microsoft and IMA
// ADPCM, plain only.
bool CompressedWaveEncodingFits(std::uint32_t tag) {
  return tag == 0x0002 || tag == 0x0011;
}

bool WaveFormatFits(const unsigned char* fmt, std::size_t size) {
  if (size < 16) return false;
  const std::uint32_t channels = Le16(fmt + 2), blockAlign = Le16(fmt + 12), bits = Le16(fmt + 14);
  if (channels < 1 || channels > kMaxChannels || !RateFits(Le32(fmt + 4)) || blockAlign == 0) return false;
  const std::uint32_t tag = Le16(fmt);
  if (CompressedWaveEncodingFits(tag)) return true;
  if (bits == 0) return false;
  if (tag != 0xfffe) return WaveEncodingFits(tag);
  // The extensible form names its encoding by a GUID whose first two bytes are the tag.
  static constexpr unsigned char kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                  0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
  return size >= 40 && Le16(fmt + 16) >= 22 && WaveEncodingFits(Le16(fmt + 24)) &&
         std::memcmp(fmt + 26, kGuidTail, sizeof kGuidTail) == 0;
}

std::optional<Out> CheckedWave(Bytes file) {
  const std::size_t end = ContainerEnd(file, false);
  if (end == 0) return std::nullopt;
  const std::uint32_t declared = Le32(&file[4]);
  const bool streamed = declared == 0 || declared == 0xffffffffu;
  std::optional<Chunk> fmt, data;
  for (std::size_t at = 12; at < end;) {
    if (end - at < 8) return std::nullopt;
    const unsigned char* id = &file[at];
    Chunk chunk{at + 8, Le32(&file[at + 4])};
    if (streamed && Is(id, "data") && chunk.size == 0xffffffffu) chunk.size = end - chunk.body;
    if (chunk.size > end - chunk.body) return std::nullopt;
    if (Is(id, "fmt ")) {
      if (fmt || data) return std::nullopt;
      fmt = chunk;
    } else if (Is(id, "data")) {
      if (!fmt || data) return std::nullopt;
      data = chunk;
    } else if (Is(id, "LIST")) {
      if (chunk.size < 4 || !SubChunksFit(file, chunk.body + 4, chunk.body + chunk.size, 1))
        return std::nullopt;
    }
    at = Next(chunk, end);
  }
  if (!data || data->size == 0 || !WaveFormatFits(&file[fmt->body], fmt->size)) return std::nullopt;
  Out out;
  out.reserve(20 + fmt->size + data->size + 2);
  PutId(out, "RIFF");
  Put32(out, 4 + PaddedChunk(*fmt) + PaddedChunk(*data), false);
  PutId(out, "WAVE");
  PutChunk(out, "fmt ", file, *fmt, false);
  PutChunk(out, "data", file, *data, false);
  return out;
}

// The sample rate of an AIFF COMM chunk: an 80-bit IEEE extended number.
double ExtendedRate(const unsigned char* p) {
  if (p[0] & 0x80) return 0;
  const int exponent = static_cast<int>(Be16(p) & 0x7fff);
  const std::uint64_t mantissa = (std::uint64_t{Be32(p + 2)} << 32) | Be32(p + 6);
  return std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
}

bool AifcEncodingFits(const unsigned char* p) {
  for (const char* id :
       {"NONE", "twos", "sowt", "raw ", "fl32", "FL32", "fl64", "FL64", "alaw", "ALAW", "ulaw", "ULAW"}) {
    if (Is(p, id)) return true;
  }
  return false;
}

std::optional<Out> CheckedAiff(Bytes file) {
  const bool aifc = Is(&file[8], "AIFC");
  if (!aifc && !Is(&file[8], "AIFF")) return std::nullopt;
  const std::size_t end = ContainerEnd(file, true);
  if (end == 0) return std::nullopt;
  std::optional<Chunk> comm, ssnd;
  for (std::size_t at = 12; at < end;) {
    if (end - at < 8) return std::nullopt;
    const Chunk chunk{at + 8, Be32(&file[at + 4])};
    if (chunk.size > end - chunk.body) return std::nullopt;
    if (Is(&file[at], "COMM")) {
      if (comm || ssnd) return std::nullopt;
      comm = chunk;
    } else if (Is(&file[at], "SSND")) {
      if (!comm || ssnd) return std::nullopt;
      ssnd = chunk;
    }
    at = Next(chunk, end);
  }
  if (!ssnd || ssnd->size <= 8 || comm->size < (aifc ? 22u : 18u)) return std::nullopt;
  const unsigned char* c = &file[comm->body];
  const std::uint32_t channels = Be16(c), bits = Be16(c + 6);
  if (channels < 1 || channels > kMaxChannels || bits < 1 || bits > 64 || !RateFits(ExtendedRate(c + 8)) ||
      (aifc && !AifcEncodingFits(c + 18))) {
    return std::nullopt;
  }
  Out out;
  out.reserve(36 + comm->size + ssnd->size + 2);
  PutId(out, "FORM");
  Put32(out, 4 + (aifc ? 12 : 0) + PaddedChunk(*comm) + PaddedChunk(*ssnd), true);
  PutId(out, aifc ? "AIFC" : "AIFF");
  if (aifc) {
    PutId(out, "FVER");
    Put32(out, 4, true);
    Put32(out, 0xa2805140u, true);  // the one version of AIFF-C
  }
  PutChunk(out, "COMM", file, *comm, true);
  PutChunk(out, "SSND", file, *ssnd, true);
  return out;
}

// FLAC has no chunks; its metadata blocks are checked the same way, and the stream
// information must come first and describe a cue, with a frame following the blocks.
std::optional<Out> CheckedFlac(Bytes file) {
  std::size_t at = 4;
  for (bool first = true;; first = false) {
    if (file.size() - at < 4) return std::nullopt;
    const unsigned header = file[at];
    const unsigned type = header & 0x7f;
    const std::size_t length = (std::size_t{file[at + 1]} << 16) | (file[at + 2] << 8) | file[at + 3];
    if (first != (type == 0) || type == 127 || length > file.size() - at - 4) return std::nullopt;
    if (first) {
      if (length != 34) return std::nullopt;
      const unsigned char* info = &file[at + 4];
      const std::uint32_t rate = (std::uint32_t{info[10]} << 12) | (info[11] << 4) | (info[12] >> 4);
      if (!RateFits(rate)) return std::nullopt;  // eight channels at most fit the field's three bits
    }
    at += 4 + length;
    if (header & 0x80) break;
  }
  if (file.size() - at < 2 || file[at] != 0xff || (file[at + 1] & 0xfe) != 0xf8) return std::nullopt;
  return Out(file.begin(), file.end());
}

}  // namespace

std::optional<std::vector<unsigned char>> CheckedCueFile(std::span<const unsigned char> bytes) {
  if (bytes.size() < 12) return std::nullopt;
  if (Is(bytes.data(), "RIFF") && Is(bytes.data() + 8, "WAVE")) return CheckedWave(bytes);
  if (Is(bytes.data(), "FORM")) return CheckedAiff(bytes);
  if (Is(bytes.data(), "fLaC")) return CheckedFlac(bytes);
  return std::nullopt;
}

}  // namespace platform::sound
