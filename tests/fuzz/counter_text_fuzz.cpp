// The statistics file reader's number against its rule: the leading decimal digits, when
// there are some and they fit in 64 bits.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/counter_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::optional<std::uint64_t> ByTheRule(std::string_view text) {
  const std::size_t end = std::min(text.find_first_not_of("0123456789"), text.size());
  if (end == 0) return std::nullopt;
  std::string digits(text.substr(0, end));
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (digits.size() > 20 || (digits.size() == 20 && digits > "18446744073709551615")) return std::nullopt;
  return std::stoull(digits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(platform::ParseCounterText(text) == ByTheRule(text));
  return 0;
}
