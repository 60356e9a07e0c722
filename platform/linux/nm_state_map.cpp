#include "platform/linux/nm_state_map.h"

#include "platform/dialup.h"

namespace platform::nm {

// How NetworkManager's states become dial-up states. The phase meanings quoted are
// NetworkManager's own (NMDeviceState, NMVpnConnectionState). The first matching row wins.
//
//   Any connection                                                 dial-up state
//   -------------------------------------------------------------  ------------------
//   active connection DEACTIVATING (3) or DEACTIVATED (4)          RASCS_Disconnected
//   VPN: VpnState FAILED (6) or DISCONNECTED (7)                   RASCS_Disconnected
//   device FAILED (120) or DEACTIVATING (110), or back at          RASCS_Disconnected
//     DISCONNECTED or below after it had begun activating
//   not a VPN, active connection ACTIVATED (2)                     RASCS_Connected
//
//   Device state: "the device ..."          modem             pppoe, wireguard  other types
//   --------------------------------------  ----------------  ----------------  --------------
//   PREPARE (40) "is preparing the          OpenPort          OpenPort          OpenPort
//     connection to the network"
//   CONFIG (50) "is connecting to the       ConnectDevice     ConnectDevice     ConnectDevice
//     requested network": ModemManager
//     dials; pppoe: pppd runs discovery,
//     LCP and PAP/CHAP; wireguard: keys
//     and peers are set
//   NEED_AUTH (60) "requires more           Interactive       Interactive       Interactive
//     information": a secret agent is
//     asked for a password or PIN
//   IP_CONFIG (70) "is requesting IPv4      Authenticate      AuthProject       AuthProject
//     and/or IPv6 addresses": for a modem
//     pppd runs LCP, PAP/CHAP and IPCP
//   IP_CHECK (80) "is checking whether      AuthProject       AuthProject       AuthProject
//     further action is required",
//     SECONDARIES (90) "is waiting for a
//     secondary connection"
//   ACTIVATED (100) "has a network          Connected         Connected         Connected
//     connection"
//   anything else (ACTIVATING with no       OpenPort          OpenPort          OpenPort
//     device at work yet)
//
//   VpnState: "the VPN connection ..."                           dial-up state
//   -------------------------------------------------------------  ------------------
//   PREPARE (1) "is preparing to connect": the plugin starts       RASCS_OpenPort
//   NEED_AUTH (2) "needs authorization credentials": the plugin    RASCS_PortOpened
//     runs and the secrets are gathered (an agent is asked only
//     for missing ones); entered by every VPN call
//   CONNECT (3) "is being established": the tunnel's own           RASCS_ConnectDevice
//     handshake and authentication
//   IP_CONFIG_GET (4) "is getting an IP address"                   RASCS_AuthProject
//   ACTIVATED (5) "is active"                                      RASCS_Connected
//   not published yet: ACTIVATED connection Connected, else        RASCS_OpenPort
//
// Step states, queued between the two states of a forward move (NEED_AUTH counts as
// coming before CONFIG, since a device asks for secrets before it connects):
//   passing CONFIG: the link is up             AllDevicesConnected; pppoe and wireguard
//                                              then Authenticate, Authenticated
//   modem passing IP_CONFIG: pppd got through  Authenticated (Authenticate first when the
//                                              move went past IP_CONFIG unseen)
//   VPN passing CONNECT: the tunnel is up and  AllDevicesConnected, Authenticate,
//     its peer accepted it                     Authenticated
// So a call announces ALL CONNECTED, AUTHENTICATING, AUTHENTICATED and ON LINE in that
// order, and a call that fails before its link is up says none of them.
//
// A VPN connection's Devices list names the device it runs over, whose state says nothing
// about the VPN itself, so VPNs never look at a device. Connections without a device of
// their own (a wireguard profile before its link exists) follow the active connection's
// state alone. A device only counts once it began working on this connection, so a device
// still winding down a previous connection does not end a new one.

CallKind KindOf(const std::string& type, bool vpn) {
  if (vpn || type == "vpn") return CallKind::kVpn;
  if (type == "gsm" || type == "cdma" || type == "bluetooth") return CallKind::kModem;
  if (type == "pppoe" || type == "wireguard") return CallKind::kLinkAuth;
  return CallKind::kOther;
}

bool DeviceInProgress(std::uint32_t state) {
  return state >= kDevicePrepare && state <= kDeviceActivated;
}

namespace {

std::int32_t MapDevice(CallKind kind, std::uint32_t state) {
  switch (state) {
    case kDevicePrepare:
      return RASCS_OpenPort;
    case kDeviceConfig:
      return RASCS_ConnectDevice;
    case kDeviceNeedAuth:
      return RASCS_Interactive;
    case kDeviceIpConfig:
      return kind == CallKind::kModem ? RASCS_Authenticate : RASCS_AuthProject;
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
      return RASCS_PortOpened;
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

// The order in which a device passes its activation phases.
int DeviceRank(std::uint32_t state) {
  switch (state) {
    case kDevicePrepare:
      return 0;
    case kDeviceNeedAuth:
      return 1;
    case kDeviceConfig:
      return 2;
    case kDeviceIpConfig:
      return 3;
    case kDeviceIpCheck:
      return 4;
    case kDeviceSecondaries:
      return 5;
    default:
      return 6;  // ACTIVATED; callers only rank states in progress
  }
}

}  // namespace

std::int32_t MapConnection(const ConnectionView& view) {
  if (view.ac_state == kAcDeactivating || view.ac_state == kAcDeactivated) return RASCS_Disconnected;
  if (view.kind == CallKind::kVpn) {
    if (view.vpn_state && *view.vpn_state != kVpnUnknown) return MapVpn(*view.vpn_state);
    return view.ac_state == kAcActivated ? RASCS_Connected : RASCS_OpenPort;
  }
  if (view.device_state && view.device_progressed && !DeviceInProgress(*view.device_state)) {
    return RASCS_Disconnected;
  }
  if (view.ac_state == kAcActivated) return RASCS_Connected;
  if (view.device_state && DeviceInProgress(*view.device_state)) {
    return MapDevice(view.kind, *view.device_state);
  }
  return RASCS_OpenPort;
}

StepStates DeviceSteps(CallKind kind, std::uint32_t old_state, std::uint32_t new_state) {
  StepStates steps;
  if (!DeviceInProgress(old_state) || !DeviceInProgress(new_state)) return steps;
  int from = DeviceRank(old_state);
  int to = DeviceRank(new_state);
  auto passes = [&](std::uint32_t phase) { return from <= DeviceRank(phase) && to > DeviceRank(phase); };
  if (passes(kDeviceConfig)) {
    steps.Add(RASCS_AllDevicesConnected);
    if (kind == CallKind::kLinkAuth) {
      steps.Add(RASCS_Authenticate);
      steps.Add(RASCS_Authenticated);
    }
  }
  if (kind == CallKind::kModem && passes(kDeviceIpConfig)) {
    if (from < DeviceRank(kDeviceIpConfig)) steps.Add(RASCS_Authenticate);
    steps.Add(RASCS_Authenticated);
  }
  return steps;
}

StepStates VpnSteps(std::uint32_t old_state, std::uint32_t new_state) {
  StepStates steps;
  bool from_ok = old_state >= kVpnPrepare && old_state <= kVpnConnect;
  bool to_ok = new_state == kVpnIpConfigGet || new_state == kVpnActivated;
  if (from_ok && to_ok) {
    steps.Add(RASCS_AllDevicesConnected);
    steps.Add(RASCS_Authenticate);
    steps.Add(RASCS_Authenticated);
  }
  return steps;
}

}  // namespace platform::nm
