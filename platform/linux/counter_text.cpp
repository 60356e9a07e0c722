/*
 * Parses leading decimal digits and ignores whatever follows them.
 */
#include "platform/linux/counter_text.h"

#include <limits>

namespace platform {

std::optional<std::uint64_t> ParseCounterText(std::string_view text) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<unsigned>(text[i] - '0');
    // Tested before multiplying, since unsigned overflow would wrap silently: after
    // 1844674407370955161, a 5 still fits but a 6 does not.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (i == 0) return std::nullopt;
  return value;
}

}  // namespace platform
