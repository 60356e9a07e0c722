#include "platform/linux/logind_shutdown.h"

#include <cerrno>

#include "platform/linux/sd_bus_util.h"

namespace platform {

int LogindShutdown::RequestShutdown() {
  // A connection of its own: the request comes once, as the program ends.
  sd_bus* raw = nullptr;
  int r = sd_bus_open_system(&raw);
  if (r < 0) return r;
  sdbus::BusPtr bus(raw);
  sdbus::MessagePtr call = sdbus::NewCall(bus.get(), "org.freedesktop.login1", "/org/freedesktop/login1",
                                          "org.freedesktop.login1.Manager", "PowerOff");
  if (!call) return -ENOMEM;
  r = sd_bus_message_append(call.get(), "b", 0);
  if (r < 0) return r;
  sdbus::Error error;
  if (sdbus::Call(bus.get(), call.get(), timeout_usec_, &error)) return 0;
  int err = sd_bus_error_get_errno(error.get());
  return err > 0 ? -err : -EIO;
}

}  // namespace platform
