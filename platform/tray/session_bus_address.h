#pragma once
// Finding the desktop session's bus without ever starting one. A session bus exists when
// DBUS_SESSION_BUS_ADDRESS names one or, without that variable, when the per-user socket
// XDG_RUNTIME_DIR/bus is there. "disabled:" (the way tests and sandboxes switch the session
// bus off) and addresses that only ask for a bus to be launched count as no bus.
#include <optional>
#include <string>

namespace platform {

// The address to connect to, from the two variables' values (null when unset).
std::optional<std::string> SessionBusAddress(const char* env_address, const char* runtime_dir);

// The same, read from the process environment.
std::optional<std::string> SessionBusAddressFromEnvironment();

}  // namespace platform
