/*
 * Turns typed minutes into a limit in seconds in two steps, parse then multiply, each computed in
 * 64 bits and clamped to the 32-bit maximum.
 */
#include "monitor/minutes.h"

#include <algorithm>
#include <limits>

namespace monitor {

namespace {
bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

std::uint32_t ParseMinutes(std::string_view text) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  std::size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The value is capped as soon as it passes 32 bits, so any number of digits is safe.
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Growth starts from at most 4294967295, so the value peaks at 42949672959; later digits are
    // only stepped over.
    if (value <= kMax) value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  if (value > kMax) return static_cast<std::uint32_t>(kMax);
  const auto number = static_cast<std::uint32_t>(value);
  // "-1" becomes 4294967295, which LimitSeconds then clamps, while "-4294967295" becomes 1, a
  // limit of 60 seconds.
  return negative ? 0u - number : number;
}

std::uint32_t LimitSeconds(std::uint32_t minutes) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  // Widening before the multiplication keeps the true product for the clamp: 71582788 minutes
  // still fit as 4294967280, one more gives the maximum.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{minutes} * 60u, kMax));
}

std::uint32_t ParseLimitSeconds(std::string_view text) {
  return LimitSeconds(ParseMinutes(text));
}

}  // namespace monitor
