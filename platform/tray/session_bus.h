#pragma once
// A client connection to the desktop session's bus for the GUI loop's own services (the tray
// icon, the notifications): opened only when a session bus is there, never launched, and
// driven by the owner's loop without ever blocking.
#include <systemd/sd-bus.h>

#include <cstdint>

namespace platform::session_bus {

// A started connection whose method calls time out after timeout_usec, or null when there
// is no session bus (the address check keeps "disabled:" and launch-only addresses away).
// Connecting a Unix socket does not wait; authentication and Hello run from Process.
sd_bus* Open(std::uint64_t timeout_usec, bool trusted);

// Joining the GUI loop: the descriptor (-1 without a bus), the events to watch, the absolute
// CLOCK_MONOTONIC deadline in microseconds (UINT64_MAX for none).
int Fd(sd_bus* bus);
int Events(sd_bus* bus);
std::uint64_t Timeout(sd_bus* bus);
// Handles everything that is pending; false when the connection has failed for good.
bool Process(sd_bus* bus);

}  // namespace platform::session_bus
