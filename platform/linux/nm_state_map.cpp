#include "platform/linux/nm_state_map.h"

#include "platform/dialup.h"

namespace platform::nm {

// How NetworkManager's states become dial-up states. The first matching row wins.
//
//   NetworkManager                                        dial-up state
//   ----------------------------------------------------  --------------------------
//   active connection DEACTIVATING (3) or DEACTIVATED (4)  RASCS_Disconnected
//   VPN: VpnState FAILED (6) or DISCONNECTED (7)           RASCS_Disconnected
//   VPN: VpnState PREPARE (1)                              RASCS_OpenPort
//   VPN: VpnState NEED_AUTH (2)                            RASCS_Authenticate
//   VPN: VpnState CONNECT (3)                              RASCS_ConnectDevice
//   VPN: VpnState IP_CONFIG_GET (4)                        RASCS_AuthProject
//   VPN: VpnState ACTIVATED (5)                            RASCS_Connected
//   device FAILED (120) or DEACTIVATING (110), or back at  RASCS_Disconnected
//     DISCONNECTED or below after it had begun activating
//   active connection ACTIVATED (2)                        RASCS_Connected
//   device PREPARE (40)                                    RASCS_OpenPort
//   device CONFIG (50)                                     RASCS_ConnectDevice
//   device NEED_AUTH (60)                                  RASCS_Authenticate
//   device IP_CONFIG (70), IP_CHECK (80), SECONDARIES (90) RASCS_AuthProject
//   device ACTIVATED (100)                                 RASCS_Connected
//   anything else (ACTIVATING with no device at work yet)  RASCS_OpenPort
//
// Step states, queued between the two states of a move:
//   device leaves CONFIG for NEED_AUTH .. ACTIVATED        RASCS_AllDevicesConnected
//   device leaves NEED_AUTH for PREPARE .. ACTIVATED       RASCS_Authenticated
//   VPN leaves CONNECT for IP_CONFIG_GET or ACTIVATED      RASCS_AllDevicesConnected
//   VPN leaves NEED_AUTH for PREPARE .. ACTIVATED          RASCS_Authenticated
//
// A VPN connection's Devices list names the device it runs over, whose state says nothing
// about the VPN itself, so VPNs never look at a device. Connections without a device of
// their own (a wireguard profile before its link exists) follow the active connection's
// state alone. A device only counts once it began working on this connection, so a device
// still winding down a previous connection does not end a new one.

bool DeviceInProgress(std::uint32_t state) {
  return state >= kDevicePrepare && state <= kDeviceActivated;
}

namespace {

std::int32_t MapDevice(std::uint32_t state) {
  switch (state) {
    case kDevicePrepare:
      return RASCS_OpenPort;
    case kDeviceConfig:
      return RASCS_ConnectDevice;
    case kDeviceNeedAuth:
      return RASCS_Authenticate;
    case kDeviceIpConfig:
    case kDeviceIpCheck:
    case kDeviceSecondaries:
      return RASCS_AuthProject;
    case kDeviceActivated:
      return RASCS_Connected;
    default:
      return RASCS_OpenPort;
  }
}

std::int32_t MapVpn(std::uint32_t state) {
  switch (state) {
    case kVpnPrepare:
      return RASCS_OpenPort;
    case kVpnNeedAuth:
      return RASCS_Authenticate;
    case kVpnConnect:
      return RASCS_ConnectDevice;
    case kVpnIpConfigGet:
      return RASCS_AuthProject;
    case kVpnActivated:
      return RASCS_Connected;
    case kVpnFailed:
    case kVpnDisconnected:
      return RASCS_Disconnected;
    default:
      return RASCS_OpenPort;
  }
}

bool VpnInProgress(std::uint32_t state) {
  return state >= kVpnPrepare && state <= kVpnActivated;
}

}  // namespace

std::int32_t MapConnection(const ConnectionView& view) {
  if (view.ac_state == kAcDeactivating || view.ac_state == kAcDeactivated) return RASCS_Disconnected;
  if (view.vpn) {
    if (view.vpn_state) return MapVpn(*view.vpn_state);
    return view.ac_state == kAcActivated ? RASCS_Connected : RASCS_OpenPort;
  }
  if (view.device_state && view.device_progressed && !DeviceInProgress(*view.device_state)) {
    return RASCS_Disconnected;
  }
  if (view.ac_state == kAcActivated) return RASCS_Connected;
  if (view.device_state && DeviceInProgress(*view.device_state)) return MapDevice(*view.device_state);
  return RASCS_OpenPort;
}

std::optional<std::int32_t> DeviceStepState(std::uint32_t old_state, std::uint32_t new_state) {
  if (old_state == kDeviceConfig && new_state > kDeviceConfig && new_state <= kDeviceActivated) {
    return RASCS_AllDevicesConnected;
  }
  if (old_state == kDeviceNeedAuth && new_state != kDeviceNeedAuth && DeviceInProgress(new_state)) {
    return RASCS_Authenticated;
  }
  return std::nullopt;
}

std::optional<std::int32_t> VpnStepState(std::uint32_t old_state, std::uint32_t new_state) {
  if (old_state == kVpnConnect && new_state > kVpnConnect && new_state <= kVpnActivated) {
    return RASCS_AllDevicesConnected;
  }
  if (old_state == kVpnNeedAuth && new_state != kVpnNeedAuth && VpnInProgress(new_state)) {
    return RASCS_Authenticated;
  }
  return std::nullopt;
}

}  // namespace platform::nm
