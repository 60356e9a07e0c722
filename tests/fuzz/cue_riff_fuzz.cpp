// RIFF/WAVE files built from the input chunk by chunk, with lengths that are exact, off by
// a little, all ones or anything: the layouts that reach the decoding library's chunk
// parsers. Besides "no hang, no fault", two properties follow from the layout built:
// a file with a chunk reaching past its container is refused, and a plain 16-bit file
// whose every chunk fits decodes to exactly the frames it holds.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sound/cue_decoder.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using fuzz::FuzzInput;

std::string Le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

struct Layout {
  // Some chunk reaches past its container, and the reader must find it there: every chunk
  // before it in reading order has the length of its body.
  bool overflows = false;
  bool exactSoFar = true;
  bool irregular = false;  // something the plain-file property does not cover
  // A length other than its body's, or a pad byte left out: the reader then finds chunk
  // headers where the builder put none, and the plain-file property cannot be told.
  bool misaligned = false;
  int formats = 0, datas = 0;
  bool dataBeforeFormat = false;
  std::uint32_t blockAlign = 0;
  std::uint64_t frames = 0;
};

// The length field written for a body of `actual` bytes.
std::uint32_t DeclaredAnyway(FuzzInput& in, std::size_t actual, Layout& layout) {
  switch (in.Below(5)) {
    case 0:
    case 1:
      return static_cast<std::uint32_t>(actual);
    case 2:
      layout.irregular = true;
      return 0xffffffffu;
    case 3: {
      layout.irregular = true;
      const auto delta = static_cast<std::int8_t>(in.Byte());
      return static_cast<std::uint32_t>(static_cast<std::int64_t>(actual) + delta);
    }
    default:
      layout.irregular = true;
      return in.U32();
  }
}

std::uint32_t Declared(FuzzInput& in, std::size_t actual, Layout& layout) {
  return DeclaredAnyway(in, actual, layout);
}

std::string FormatBody(FuzzInput& in, Layout& layout) {
  static constexpr std::uint32_t kTags[] = {1, 1, 3, 6, 7, 0xfffe, 2, 0x11};
  static constexpr std::uint32_t kRates[] = {8000, 44100, 48000, 1, 999, 384001, 0xffffffffu};
  static constexpr std::uint32_t kBits[] = {16, 16, 8, 24, 32, 64, 0, 12};
  const std::uint32_t tag = kTags[in.Below(8)];
  const std::uint32_t channels = in.Below(11);
  const std::uint32_t rate = kRates[in.Below(7)];
  const std::uint32_t bits = kBits[in.Below(8)];
  std::uint32_t align = channels * ((bits + 7) / 8);
  if (in.Below(4) == 0) {
    align = in.U16();
    layout.irregular = true;
  }
  std::string body =
      Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) + Le(bits, 2);
  if (tag == 0xfffe) {
    static constexpr char kTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71";
    body += Le(22, 2) + Le(bits, 2) + Le(in.U32(), 4) + Le(kTags[in.Below(8)], 2);
    body += in.Flag() ? std::string(kTail, 14) : in.Bytes(14);
    layout.irregular = true;
  }
  if (in.Below(4) == 0) {
    body.resize(in.Below(static_cast<std::uint32_t>(body.size())));  // cut short
    layout.irregular = true;
  }
  if (tag != 1 || bits != 16 || channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
    layout.irregular = true;
  layout.blockAlign = align;
  return body;
}

// Appends chunks to out, inside a container whose body ends where out will end. True when
// one of them reaches past it and the reader will see so.
bool Chunks(FuzzInput& in, std::string& out, int depth, Layout& layout);

struct Placed {
  std::size_t body = 0;
  std::uint32_t declared = 0;
  bool exactBefore = true;       // every chunk read before this one had its true length
  bool exact = true;             // this one has it too
  bool insideOverflows = false;  // a LIST with a sub-chunk reaching past it
};

std::string Chunk(FuzzInput& in, int depth, Layout& layout, Placed& placed) {
  std::string id, body;
  switch (in.Below(depth == 0 ? 6 : 4)) {
    case 0:
      id = "INAM";
      body = in.Bytes(in.Below(12));
      break;
    case 1:
      id = in.Bytes(4);
      id.resize(4, ' ');
      if (id == "fmt " || id == "data" || id == "LIST") layout.irregular = true;
      body = in.Bytes(in.Below(40));
      break;
    case 2: {
      id = "LIST";
      body = in.Flag() ? "INFO" : "adtl";
      if (depth < 3) placed.insideOverflows = Chunks(in, body, depth + 1, layout);
      break;
    }
    case 3:
      id = "fact";
      body = Le(in.U32(), 4);
      break;
    case 4:
      id = "fmt ";
      body = FormatBody(in, layout);
      ++layout.formats;
      break;
    default: {
      id = "data";
      body = in.Bytes(in.U16());
      if (layout.formats == 0) layout.dataBeforeFormat = true;
      ++layout.datas;
      if (layout.blockAlign != 0) layout.frames = body.size() / layout.blockAlign;
      if (layout.blockAlign == 0 || body.size() % layout.blockAlign != 0 || body.empty())
        layout.irregular = true;
      break;
    }
  }
  placed.declared = Declared(in, body.size(), layout);
  // The reader goes by the length: past this chunk it is lost unless the length is true.
  if (placed.declared != body.size()) {
    placed.exact = false;
    layout.misaligned = true;
    layout.exactSoFar = false;
  }
  std::string chunk = id + Le(placed.declared, 4) + body;
  if (body.size() % 2 != 0) {
    if (in.Below(4) == 0) {
      layout.irregular = layout.misaligned = true;  // pad byte left out
      layout.exactSoFar = false;
    } else {
      chunk += '\0';
    }
  }
  return chunk;
}

bool Chunks(FuzzInput& in, std::string& out, int depth, Layout& layout) {
  // Compared with where the container ends once it is complete.
  std::vector<Placed> placed;
  const std::size_t count = in.Below(depth == 0 ? 8 : 4);
  for (std::size_t i = 0; i < count && !in.Empty(); ++i) {
    Placed chunk;
    chunk.exactBefore = layout.exactSoFar;
    chunk.body = out.size() + 8;
    out += Chunk(in, depth, layout, chunk);
    placed.push_back(chunk);
  }
  for (const Placed& chunk : placed) {
    if (!chunk.exactBefore) break;
    if (chunk.body + std::uint64_t{chunk.declared} > out.size()) return true;
    if (chunk.insideOverflows && chunk.exact) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  Layout layout;
  std::string chunks;
  const bool chunkOverflows = Chunks(in, chunks, 0, layout);
  // The streamed forms of the RIFF length, and any other.
  std::uint32_t riffLength = static_cast<std::uint32_t>(chunks.size() + 4);
  switch (in.Below(6)) {
    case 0:
      riffLength = 0;
      layout.irregular = true;
      break;
    case 1:
      riffLength = 0xffffffffu;
      layout.irregular = true;
      break;
    case 2:
      riffLength = in.U32();
      layout.irregular = true;
      break;
    default:
      break;
  }
  std::string file = "RIFF" + Le(riffLength, 4) + "WAVE" + chunks;
  if (in.Flag()) file += in.Rest();  // bytes after the RIFF, which do not count
  // The chunks are measured against the RIFF only when its length is their true one; 0 and
  // all ones are the streamed forms, "to the end of the file".
  layout.overflows = (chunkOverflows && riffLength == chunks.size() + 4) ||
                     (riffLength != 0 && riffLength != 0xffffffffu && riffLength > file.size() - 8);

  const auto cue = platform::sound::DecodeCueBytes(
      std::span(reinterpret_cast<const unsigned char*>(file.data()), file.size()));
  if (layout.overflows) FUZZ_CHECK(!cue);
  if (!layout.irregular && !layout.misaligned && !layout.overflows && layout.formats == 1 &&
      layout.datas == 1 && !layout.dataBeforeFormat) {
    FUZZ_CHECK(cue);
    FUZZ_CHECK(cue->Frames() == layout.frames);
  }
  if (cue) FUZZ_CHECK(cue->channels >= 1 && cue->channels <= 8 && !cue->samples.empty());
  return 0;
}
