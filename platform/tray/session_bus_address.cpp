#include "platform/tray/session_bus_address.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

// The characters D-Bus addresses carry as they are; every other byte is written %XX.
bool IsOptionallyEscaped(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '/' || c == '.' || c == '\\' || c == '*';
}

std::string EscapeAddressValue(std::string_view value) {
  std::string out;
  for (unsigned char c : value) {
    if (IsOptionallyEscaped(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02x", c);
      out += hex;
    }
  }
  return out;
}

// True when some entry of a ';'-separated address list could reach a running bus; entries
// that are empty, "disabled:" or "autolaunch:" never do.
bool NamesUsableTransport(std::string_view address) {
  while (!address.empty()) {
    std::size_t end = address.find(';');
    std::string_view entry = address.substr(0, end);
    if (!entry.empty() && !entry.starts_with("disabled:") && !entry.starts_with("autolaunch:")) return true;
    if (end == std::string_view::npos) break;
    address.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::optional<std::string> SessionBusAddress(const char* env_address, const char* runtime_dir) {
  // A set variable decides alone, even when it is unusable: falling back to the runtime
  // directory would reach a bus the caller has just switched off.
  if (env_address != nullptr && env_address[0] != '\0') {
    if (!NamesUsableTransport(env_address)) return std::nullopt;
    return std::string(env_address);
  }
  if (runtime_dir == nullptr || runtime_dir[0] != '/') return std::nullopt;
  std::string socket_path = std::string(runtime_dir) + "/bus";
  struct stat st {};
  if (::stat(socket_path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
  return "unix:path=" + EscapeAddressValue(socket_path);
}

std::optional<std::string> SessionBusAddressFromEnvironment() {
  return SessionBusAddress(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"));
}

}  // namespace platform
