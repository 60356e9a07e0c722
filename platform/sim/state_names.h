#pragma once
// Names of the dial-up connection states as scenario scripts write them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Accepts the RASCS_ suffix in upper snake case ("ALL_DEVICES_CONNECTED"), in its own camel
// case ("AllDevicesConnected") or with the prefix ("RASCS_AllDevicesConnected"); letters are
// matched without regard to case and underscores are ignored. Returns nothing for other text.
std::optional<std::int32_t> RasStateFromName(std::string_view name);

// The upper snake case name of a known state ("OPEN_PORT"), or an empty view for any other value.
std::string_view RasStateName(std::int32_t state);

}  // namespace platform
