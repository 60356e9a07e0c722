#include "platform/linux/logind_shutdown.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/linux/sd_bus_util.h"

namespace platform {

namespace {

ShutdownResult Failed(int r, std::string reason) {
  return {r < 0 ? r : -EIO, std::move(reason)};
}

}  // namespace

ShutdownResult LogindShutdown::RequestShutdown() {
  // A connection of its own: the request comes once, as the program ends.
  sd_bus* raw = nullptr;
  int r = sd_bus_open_system(&raw);
  if (r < 0) return Failed(r, std::string("the system bus could not be reached: ") + std::strerror(-r));
  sdbus::BusPtr bus(raw);
  sdbus::MessagePtr call = sdbus::NewCall(bus.get(), "org.freedesktop.login1", "/org/freedesktop/login1",
                                          "org.freedesktop.login1.Manager", "PowerOff");
  if (!call) return Failed(-ENOMEM, std::strerror(ENOMEM));
  // The header flag lets the bus and polkit know a prompt is welcome; the argument is
  // what logind passes on to polkit.
  (void)sd_bus_message_set_allow_interactive_authorization(call.get(), 1);
  r = sd_bus_message_append(call.get(), "b", 1);
  if (r < 0) return Failed(r, std::strerror(-r));
  sdbus::Error error;
  if (sdbus::Call(bus.get(), call.get(), timeout_usec_, &error)) return {};
  const int err = sd_bus_error_get_errno(error.get());
  const char* message = error.get()->message;
  std::string reason = "logind: ";
  reason += message != nullptr && *message != '\0' ? message : std::strerror(err > 0 ? err : EIO);
  if (*error.name() != '\0') reason += std::string(" (") + error.name() + ")";
  return Failed(err > 0 ? -err : -EIO, std::move(reason));
}

}  // namespace platform
