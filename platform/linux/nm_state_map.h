#pragma once
// Translation of NetworkManager's activation states into the dial-up states the monitor
// announces. Pure functions, so the table can be checked without a bus.
#include <cstdint>
#include <optional>

namespace platform::nm {

// NMDeviceState values.
inline constexpr std::uint32_t kDeviceUnknown = 0;
inline constexpr std::uint32_t kDeviceDisconnected = 30;
inline constexpr std::uint32_t kDevicePrepare = 40;
inline constexpr std::uint32_t kDeviceConfig = 50;
inline constexpr std::uint32_t kDeviceNeedAuth = 60;
inline constexpr std::uint32_t kDeviceIpConfig = 70;
inline constexpr std::uint32_t kDeviceIpCheck = 80;
inline constexpr std::uint32_t kDeviceSecondaries = 90;
inline constexpr std::uint32_t kDeviceActivated = 100;
inline constexpr std::uint32_t kDeviceDeactivating = 110;
inline constexpr std::uint32_t kDeviceFailed = 120;

// NMActiveConnectionState values.
inline constexpr std::uint32_t kAcUnknown = 0;
inline constexpr std::uint32_t kAcActivating = 1;
inline constexpr std::uint32_t kAcActivated = 2;
inline constexpr std::uint32_t kAcDeactivating = 3;
inline constexpr std::uint32_t kAcDeactivated = 4;

// NMVpnConnectionState values.
inline constexpr std::uint32_t kVpnPrepare = 1;
inline constexpr std::uint32_t kVpnNeedAuth = 2;
inline constexpr std::uint32_t kVpnConnect = 3;
inline constexpr std::uint32_t kVpnIpConfigGet = 4;
inline constexpr std::uint32_t kVpnActivated = 5;
inline constexpr std::uint32_t kVpnFailed = 6;
inline constexpr std::uint32_t kVpnDisconnected = 7;

// What is known about one active connection at one moment.
struct ConnectionView {
  std::uint32_t ac_state = kAcUnknown;
  bool vpn = false;                           // state comes from VpnState, not from a device
  std::optional<std::uint32_t> vpn_state;     // only for VPN connections that published it
  std::optional<std::uint32_t> device_state;  // the connection's own device, when known
  bool device_progressed = false;             // the device has begun activating this connection
};

// The dial-up state for a connection as it stands.
std::int32_t MapConnection(const ConnectionView& view);

// The state that only exists as the step between two NetworkManager states: "all devices
// connected" when activation moves on from CONFIG (CONNECT for a VPN), "authenticated"
// when it moves on from NEED_AUTH. Nothing for other moves, or for a move towards failure.
std::optional<std::int32_t> DeviceStepState(std::uint32_t old_state, std::uint32_t new_state);
std::optional<std::int32_t> VpnStepState(std::uint32_t old_state, std::uint32_t new_state);

// True for the device states in which a device is working on its connection.
bool DeviceInProgress(std::uint32_t state);

}  // namespace platform::nm
