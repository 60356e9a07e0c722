#pragma once
// The auto-disconnect minutes as typed: the number at the start of the text.
#include <cstdint>
#include <string_view>

namespace monitor {

// Leading white space is skipped, an optional '+' or '-' follows, then decimal digits up
// to the first other character. No digits give 0; '-' negates modulo 2^32; a number too
// big for 32 bits gives 4294967295, signed or not.
std::uint32_t ParseMinutes(std::string_view text);

}  // namespace monitor
