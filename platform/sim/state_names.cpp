/*
 * Translates between connection state values and their text names through one constant table,
 * searched from the top in both directions. Name lookup folds both the input and each table name
 * before comparing, so one spelling per state is enough; value lookup hands back the table's own
 * spelling.
 */
#include "platform/sim/state_names.h"

#include <array>
#include <cctype>
#include <string>

#include "platform/dialup.h"

namespace platform {
namespace {

struct NamedState {
  std::string_view name;
  std::int32_t value;
};

// The count must match the rows: a spare element would have an empty name, which empty input would
// match.
constexpr std::array<NamedState, 25> kStates = {{
    {"OPEN_PORT", RASCS_OpenPort},
    {"PORT_OPENED", RASCS_PortOpened},
    {"CONNECT_DEVICE", RASCS_ConnectDevice},
    {"DEVICE_CONNECTED", RASCS_DeviceConnected},
    {"ALL_DEVICES_CONNECTED", RASCS_AllDevicesConnected},
    {"AUTHENTICATE", RASCS_Authenticate},
    {"AUTH_NOTIFY", RASCS_AuthNotify},
    {"AUTH_RETRY", RASCS_AuthRetry},
    {"AUTH_CALLBACK", RASCS_AuthCallback},
    {"AUTH_CHANGE_PASSWORD", RASCS_AuthChangePassword},
    {"AUTH_PROJECT", RASCS_AuthProject},
    {"AUTH_LINK_SPEED", RASCS_AuthLinkSpeed},
    {"AUTH_ACK", RASCS_AuthAck},
    {"RE_AUTHENTICATE", RASCS_ReAuthenticate},
    {"AUTHENTICATED", RASCS_Authenticated},
    {"PREPARE_FOR_CALLBACK", RASCS_PrepareForCallback},
    {"WAIT_FOR_MODEM_RESET", RASCS_WaitForModemReset},
    {"WAIT_FOR_CALLBACK", RASCS_WaitForCallback},
    {"PROJECTED", RASCS_Projected},
    {"INTERACTIVE", RASCS_Interactive},
    {"RETRY_AUTHENTICATION", RASCS_RetryAuthentication},
    {"CALLBACK_SET_BY_CALLER", RASCS_CallbackSetByCaller},
    {"PASSWORD_EXPIRED", RASCS_PasswordExpired},
    {"CONNECTED", RASCS_Connected},
    {"DISCONNECTED", RASCS_Disconnected},
}};

// Folds a spelling to lower case letters and digits only, so that every accepted spelling
// of one state compares equal.
std::string Fold(std::string_view text) {
  std::string folded;
  for (char c : text) {
    // The cast to unsigned char matters because tolower is undefined for negative char values.
    if (c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

}  // namespace

std::optional<std::int32_t> RasStateFromName(std::string_view name) {
  std::string folded = Fold(name);
  // Folding has already dropped the underscore, so the prefix is five characters:
  // "RASCS_PortOpened" becomes "rascsportopened", then "portopened". A bare "RASCS" is left whole
  // and matches no state.
  if (folded.starts_with("rascs") && folded.size() > 5) folded.erase(0, 5);
  for (const NamedState& state : kStates) {
    if (Fold(state.name) == folded) return state.value;
  }
  return std::nullopt;
}

std::string_view RasStateName(std::int32_t state) {
  for (const NamedState& named : kStates) {
    // The view points at a string literal, so it stays valid for the whole run.
    if (named.value == state) return named.name;
  }
  return {};
}

}  // namespace platform
