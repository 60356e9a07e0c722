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
  bool overflows = false;  // some chunk reaches past its container
  bool irregular = false;  // something the plain-file property does not cover
  // A length shorter than its body, or a pad byte left out: the reader then finds chunk
  // headers where the builder put none, and neither property can be told.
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
  const std::uint32_t declared = DeclaredAnyway(in, actual, layout);
  if (declared < actual) layout.misaligned = true;
  return declared;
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

// Appends chunks to out, inside a container whose body ends where out will end.
void Chunks(FuzzInput& in, std::string& out, int depth, Layout& layout, std::size_t* containerRoom);

std::string Chunk(FuzzInput& in, int depth, Layout& layout, bool& isList, std::uint32_t& declared) {
  isList = false;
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
      isList = true;
      body = in.Flag() ? "INFO" : "adtl";
      if (depth < 3) {
        std::size_t room = 0;
        Chunks(in, body, depth + 1, layout, &room);
      }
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
  declared = Declared(in, body.size(), layout);
  std::string chunk = id + Le(declared, 4) + body;
  if (body.size() % 2 != 0) {
    if (in.Below(4) == 0) {
      layout.irregular = layout.misaligned = true;  // pad byte left out
    } else {
      chunk += '\0';
    }
  }
  return chunk;
}

void Chunks(FuzzInput& in, std::string& out, int depth, Layout& layout, std::size_t*) {
  // The start of each chunk's body and its declared length, to be compared with where the
  // container ends once the container is complete.
  std::vector<std::pair<std::size_t, std::uint32_t>> placed;
  const std::size_t count = in.Below(depth == 0 ? 8 : 4);
  for (std::size_t i = 0; i < count && !in.Empty(); ++i) {
    bool isList = false;
    std::uint32_t declared = 0;
    const std::size_t at = out.size();
    out += Chunk(in, depth, layout, isList, declared);
    placed.emplace_back(at + 8, declared);
  }
  for (auto [body, declared] : placed)
    if (body + std::uint64_t{declared} > out.size()) layout.overflows = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  Layout layout;
  std::string chunks;
  Chunks(in, chunks, 0, layout, nullptr);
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
  if (riffLength != 0 && riffLength != 0xffffffffu && riffLength > file.size() - 8) layout.overflows = true;
  if (in.Flag()) file += in.Rest();  // bytes after the RIFF, which do not count

  const auto cue = platform::sound::DecodeCueBytes(
      std::span(reinterpret_cast<const unsigned char*>(file.data()), file.size()));
  // A chunk past its container is damage, except the one case a streaming writer leaves:
  // all ones in the RIFF and the data length, both meaning "to the end".
  if (layout.overflows && !layout.misaligned && riffLength != 0 && riffLength != 0xffffffffu)
    FUZZ_CHECK(!cue);
  if (!layout.irregular && !layout.misaligned && !layout.overflows && layout.formats == 1 &&
      layout.datas == 1 && !layout.dataBeforeFormat) {
    FUZZ_CHECK(cue);
    FUZZ_CHECK(cue->Frames() == layout.frames);
  }
  if (cue) FUZZ_CHECK(cue->channels >= 1 && cue->channels <= 8 && !cue->samples.empty());
  return 0;
}
