#pragma once
// Byte counts of the simulated line's traffic, computed from elapsed time alone so that the
// counters read the same however often they are sampled and never drift.
#include <cstdint>

namespace platform {

// Bytes that a source of `bytesPerSecond` has delivered `elapsedMs` after it started. With a
// burst length between 1 and 999 ms the bytes of each second arrive evenly within that
// second's first `burstMs`, and none in the rest of it; 0 (or 1000 and more) means steady.
// Whole seconds always deliver exactly `bytesPerSecond`.
std::uint64_t BytesDelivered(std::uint64_t bytesPerSecond, std::uint64_t burstMs, std::uint64_t elapsedMs);

}  // namespace platform
