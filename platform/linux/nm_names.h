/*
 * The fixed D-Bus strings for addressing NetworkManager and telling its interfaces apart.
 */
#pragma once
// NetworkManager's bus names, object paths and interfaces.

namespace platform::nm {

inline constexpr const char* kService = "org.freedesktop.NetworkManager";
inline constexpr const char* kManagerPath = "/org/freedesktop/NetworkManager";
// Same text as kService in another role: this names an interface on the manager object, the other
// a peer on the bus.
inline constexpr const char* kManagerInterface = "org.freedesktop.NetworkManager";
inline constexpr const char* kActiveInterface = "org.freedesktop.NetworkManager.Connection.Active";
inline constexpr const char* kVpnInterface = "org.freedesktop.NetworkManager.VPN.Connection";
inline constexpr const char* kDeviceInterface = "org.freedesktop.NetworkManager.Device";
inline constexpr const char* kIp4ConfigInterface = "org.freedesktop.NetworkManager.IP4Config";
inline constexpr const char* kIp6ConfigInterface = "org.freedesktop.NetworkManager.IP6Config";
// D-Bus's own standard interface, which carries GetAll and PropertiesChanged.
inline constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

}  // namespace platform::nm
