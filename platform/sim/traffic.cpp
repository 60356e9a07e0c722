#include "platform/sim/traffic.h"

#include <algorithm>

namespace platform {

std::uint64_t BytesDelivered(std::uint64_t bytesPerSecond, std::uint64_t burstMs, std::uint64_t elapsedMs) {
  const std::uint64_t window = (burstMs == 0 || burstMs >= 1000) ? 1000 : burstMs;
  const std::uint64_t intoSecond = std::min(elapsedMs % 1000, window);
  // Splitting off the whole seconds keeps the products small for any run length.
  return bytesPerSecond * (elapsedMs / 1000) + bytesPerSecond * intoSecond / window;
}

}  // namespace platform
