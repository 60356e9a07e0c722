#pragma once
// Power-off through systemd-logind on the system bus.
#include <cstdint>

#include "platform/shutdown.h"

namespace platform {

class LogindShutdown : public ShutdownService {
 public:
  // Long enough for a password typed into a polkit agent's dialog; the program ends
  // right after the answer, whatever it is.
  static constexpr std::uint64_t kTimeoutUsec = 60'000'000;

  explicit LogindShutdown(std::uint64_t timeout_usec = kTimeoutUsec) : timeout_usec_(timeout_usec) {}
  // org.freedesktop.login1.Manager.PowerOff(true): interactive, so that where polkit wants
  // a password (another user logged in, say) its agent can ask for one, as the desktop's
  // own power-off does. A refusal comes back with logind's (or the bus's) reason.
  ShutdownResult RequestShutdown() override;

 private:
  std::uint64_t timeout_usec_;
};

}  // namespace platform
