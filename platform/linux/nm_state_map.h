#pragma once
// Translation of NetworkManager's activation states into the dial-up states the monitor
// announces. Pure functions, so the table can be checked without a bus.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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
inline constexpr std::uint32_t kVpnUnknown = 0;
inline constexpr std::uint32_t kVpnPrepare = 1;
inline constexpr std::uint32_t kVpnNeedAuth = 2;
inline constexpr std::uint32_t kVpnConnect = 3;
inline constexpr std::uint32_t kVpnIpConfigGet = 4;
inline constexpr std::uint32_t kVpnActivated = 5;
inline constexpr std::uint32_t kVpnFailed = 6;
inline constexpr std::uint32_t kVpnDisconnected = 7;

// How a kind of connection passes NetworkManager's activation phases, which decides where
// its link comes up and where its peer authenticates it.
enum class CallKind {
  kModem,     // gsm, cdma, bluetooth: the modem dials in CONFIG, pppd authenticates in IP_CONFIG
  kLinkAuth,  // pppoe, wireguard: the link and its authentication are both set up in CONFIG
  kVpn,       // VpnState: the tunnel is established and authenticated in CONNECT
  kOther,     // any other type: no authentication step NetworkManager would show
};

CallKind KindOf(const std::string& type, bool vpn);

// What is known about one active connection at one moment.
struct ConnectionView {
  std::uint32_t ac_state = kAcUnknown;
  CallKind kind = CallKind::kOther;
  std::optional<std::uint32_t> vpn_state;     // only for VPN connections that published it
  std::optional<std::uint32_t> device_state;  // the connection's own device, when known
  bool device_progressed = false;             // the device has begun activating this connection
};

// The dial-up state for a connection as it stands.
std::int32_t MapConnection(const ConnectionView& view);

// The states that only exist as steps a move passed: the link coming up ("all devices
// connected") and the authentication that came with it. At most three, in call order.
struct StepStates {
  std::array<std::int32_t, 3> states{};
  std::size_t count = 0;

  void Add(std::int32_t state) { states[count++] = state; }
  const std::int32_t* begin() const { return states.data(); }
  const std::int32_t* end() const { return states.data() + count; }
};

// Steps of a move between two states; none for a move back, or one towards failure.
StepStates DeviceSteps(CallKind kind, std::uint32_t old_state, std::uint32_t new_state);
StepStates VpnSteps(std::uint32_t old_state, std::uint32_t new_state);

// True for the device states in which a device is working on its connection.
bool DeviceInProgress(std::uint32_t state);

}  // namespace platform::nm
