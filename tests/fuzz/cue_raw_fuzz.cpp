// Any bytes as a cue file: decoded into a sane cue or refused, never a hang or a fault.
#include <cstdint>
#include <span>

#include "platform/sound/cue_decoder.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::sound;
  const auto cue = DecodeCueBytes(std::span<const unsigned char>(data, size));
  if (cue) {
    FUZZ_CHECK(cue->channels >= 1 && cue->channels <= kMaxCueChannels);
    FUZZ_CHECK(cue->rate >= kMinCueRate && cue->rate <= kMaxCueRate);
    FUZZ_CHECK(!cue->samples.empty() && cue->samples.size() <= kMaxCueSamples);
    FUZZ_CHECK(cue->samples.size() % static_cast<std::size_t>(cue->channels) == 0);
  }
  return 0;
}
