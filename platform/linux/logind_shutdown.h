#pragma once
// Power-off through systemd-logind on the system bus.
#include <cstdint>

#include "platform/shutdown.h"

namespace platform {

class LogindShutdown : public ShutdownService {
 public:
  explicit LogindShutdown(std::uint64_t timeout_usec = 1'000'000) : timeout_usec_(timeout_usec) {}
  // org.freedesktop.login1.Manager.PowerOff(false): no interactive authentication, since
  // nobody will be left to answer a prompt. 0 when logind accepted the request, else a
  // negative errno.
  int RequestShutdown() override;

 private:
  std::uint64_t timeout_usec_;
};

}  // namespace platform
