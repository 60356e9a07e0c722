/*
 * Opens an sd-bus connection and lets an outside event loop drive it: Fd, Events and Timeout say
 * what to wait for, and Process does the work.
 */
#include "platform/tray/session_bus.h"

#include "platform/tray/session_bus_address.h"

namespace platform::session_bus {

sd_bus* Open(std::uint64_t timeout_usec, bool trusted) {
  auto address = SessionBusAddressFromEnvironment();
  if (!address) return nullptr;
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return nullptr;
  // The settings must precede sd_bus_start; the first failure ends the chain and the bus is
  // released.
  if (sd_bus_set_address(bus, address->c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
      sd_bus_set_trusted(bus, trusted ? 1 : 0) < 0 ||
      // Also bounds the connection's Hello, match installs and name requests.
      sd_bus_set_method_call_timeout(bus, timeout_usec) < 0 || sd_bus_start(bus) < 0) {
    sd_bus_close_unref(bus);
    return nullptr;
  }
  return bus;
}

int Fd(sd_bus* bus) {
  return bus != nullptr ? sd_bus_get_fd(bus) : -1;
}

int Events(sd_bus* bus) {
  if (bus == nullptr) return 0;
  const int events = sd_bus_get_events(bus);
  return events < 0 ? 0 : events;
}

std::uint64_t Timeout(sd_bus* bus) {
  std::uint64_t usec = UINT64_MAX;
  if (bus != nullptr && sd_bus_get_timeout(bus, &usec) < 0) return UINT64_MAX;
  return usec;
}

bool Process(sd_bus* bus) {
  for (;;) {
    // One call does at most one step, so it repeats until 0 says nothing is left. The bus must not
    // be null.
    const int r = sd_bus_process(bus, nullptr);
    if (r < 0) return false;
    if (r == 0) return true;
  }
}

}  // namespace platform::session_bus
