#pragma once
// The text of one kernel statistics file, such as /sys/class/net/ppp0/statistics/tx_bytes.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The decimal number at the start of text (the kernel ends it with a newline). Nothing
// when text does not start with a digit or the number does not fit in 64 bits: a
// counter that wrapped while being read would make the traffic lights jump.
std::optional<std::uint64_t> ParseCounterText(std::string_view text);

}  // namespace platform
