// The minutes parser against its rule, written out again the long way: white space, an
// optional sign, the digits; no digits give 0, '-' negates modulo 2^32, and a number
// beyond 32 bits gives 4294967295 whatever its sign. The limit in seconds is 60 times
// that, or 4294967295 past 71582788 minutes, never a product wrapped round.
#include <cstdint>
#include <string>
#include <string_view>

#include "monitor/minutes.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::uint32_t ByTheRule(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::string digits;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (!digits.empty() || text[i] != '0') digits += text[i];
  }
  // Compared as text: equal lengths order as numbers do.
  if (digits.size() > 10 || (digits.size() == 10 && digits > "4294967295")) return 4294967295u;
  const std::uint32_t value = digits.empty() ? 0 : static_cast<std::uint32_t>(std::stoull(digits));
  return negative ? static_cast<std::uint32_t>(0x100000000ull - value) : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::uint32_t minutes = ByTheRule(text);
  FUZZ_CHECK(monitor::ParseMinutes(text) == minutes);
  FUZZ_CHECK(monitor::ParseLimitSeconds(text) == (minutes > 71582788u ? 4294967295u : minutes * 60u));
  return 0;
}
