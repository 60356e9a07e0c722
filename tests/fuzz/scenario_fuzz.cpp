// Any text as a scenario script: parsed into a consistent scenario, or refused with a
// short message that is safe to print on a terminal.
#include <cstdint>
#include <string_view>

#include "platform/sim/scenario.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::Scenario scenario;
  const std::string error = platform::ParseScenario(text, &scenario);
  if (!error.empty()) {
    // Fixed words around at most two pieces of script text of 40 escaped characters.
    FUZZ_CHECK(error.size() < 600);
    for (char c : error) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    return 0;
  }
  std::uint64_t last = 0;
  for (const auto& event : scenario.events) {
    FUZZ_CHECK(event.atMs >= last && event.atMs <= platform::kScenarioMaxMs);
    // Injections belong to no connection.
    const bool injection =
        event.op == platform::ScenarioOp::kInjectEnum || event.op == platform::ScenarioOp::kInjectHangUp;
    if (!injection) FUZZ_CHECK(event.slot < scenario.slots);
    last = event.atMs;
  }
  if (scenario.repeatMs)
    FUZZ_CHECK(*scenario.repeatMs > 0 && (scenario.events.empty() || *scenario.repeatMs > last));
  return 0;
}
