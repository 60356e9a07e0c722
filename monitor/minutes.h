#pragma once
// The auto-disconnect minutes as typed: the number at the start of the text.
#include <cstdint>
#include <string_view>

namespace monitor {

// Leading white space is skipped, an optional '+' or '-' follows, then decimal digits up
// to the first other character. No digits give 0; '-' negates modulo 2^32; a number too
// big for 32 bits gives 4294967295, signed or not.
std::uint32_t ParseMinutes(std::string_view text);

// The auto-disconnect limit in seconds for a number of minutes: minutes x 60, or
// 4294967295 when the product does not fit in 32 bits. A huge number of minutes thus
// gives the largest limit, which the clock takes 136 years to reach, instead of wrapping
// round to a short one (787410671 minutes would end the line after 4 seconds, unwarned).
std::uint32_t LimitSeconds(std::uint32_t minutes);

// The limit for the minutes text: LimitSeconds(ParseMinutes(text)).
std::uint32_t ParseLimitSeconds(std::string_view text);

}  // namespace monitor
