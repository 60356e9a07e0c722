// The NetworkManager-to-dial-up state table, the step states between two NetworkManager
// states, and the per-connection queue that hands every state to a status query.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dialup.h"
#include "platform/linux/nm_state_map.h"
#include "platform/linux/status_queue.h"

namespace platform::nm {
namespace {

// One row of the mapping table: what labels a failing row, view is the input and expected the
// single state it must give.
struct MapCase {
  const char* what;
  ConnectionView view;
  std::int32_t expected;
};

// progressed tells whether the device has moved on within this call. If not, DISCONNECTED or
// DEACTIVATING is left over from an earlier call and maps to OpenPort; if so, both mean the call
// has ended and map to Disconnected.
ConnectionView Device(CallKind kind, std::uint32_t ac, std::uint32_t device, bool progressed = true) {
  ConnectionView v;
  v.kind = kind;
  v.ac_state = ac;
  v.device_state = device;
  v.device_progressed = progressed;
  return v;
}

ConnectionView Modem(std::uint32_t ac, std::uint32_t device, bool progressed = true) {
  return Device(CallKind::kModem, ac, device, progressed);
}

// An empty vpn_state stands for a VPN whose VpnState is not known. The device defaults to
// ACTIVATED because a VPN runs over a link that is already up.
ConnectionView Vpn(std::uint32_t ac, std::optional<std::uint32_t> vpn_state,
                   std::uint32_t device = kDeviceActivated) {
  ConnectionView v = Device(CallKind::kVpn, ac, device);
  v.vpn_state = vpn_state;
  return v;
}

// Leaves the device fields at their defaults, so the connection's own state has to decide the
// result.
ConnectionView NoDevice(std::uint32_t ac) {
  ConnectionView v;
  v.kind = CallKind::kLinkAuth;
  v.ac_state = ac;
  return v;
}

TEST(NmStateMap, KindsFollowTheConnectionType) {
  EXPECT_EQ(KindOf("gsm", false), CallKind::kModem);
  EXPECT_EQ(KindOf("cdma", false), CallKind::kModem);
  EXPECT_EQ(KindOf("bluetooth", false), CallKind::kModem);
  EXPECT_EQ(KindOf("pppoe", false), CallKind::kLinkAuth);
  EXPECT_EQ(KindOf("wireguard", false), CallKind::kLinkAuth);
  EXPECT_EQ(KindOf("vpn", false), CallKind::kVpn);
  EXPECT_EQ(KindOf("", true), CallKind::kVpn) << "the Vpn property decides even without the type";
  EXPECT_EQ(KindOf("802-3-ethernet", false), CallKind::kOther);
}

TEST(NmStateMap, MapsEveryActivationStage) {
  // The rows also fix which source wins. A deactivating connection beats an activated device or
  // VPN, and a failed device beats an activated modem connection. For a VPN, VpnState outranks an
  // activated connection: IP_CONFIG_GET is still AuthProject there. The device below a VPN does
  // not decide, so a failed one without VpnState still gives Connected.
  const MapCase cases[] = {
      {"modem prepare", Modem(kAcActivating, kDevicePrepare), RASCS_OpenPort},
      {"modem config: the modem dials", Modem(kAcActivating, kDeviceConfig), RASCS_ConnectDevice},
      {"modem need-auth: an agent is asked", Modem(kAcActivating, kDeviceNeedAuth), RASCS_Interactive},
      {"modem ip-config: pppd authenticates", Modem(kAcActivating, kDeviceIpConfig), RASCS_Authenticate},
      {"modem ip-check", Modem(kAcActivating, kDeviceIpCheck), RASCS_AuthProject},
      {"modem secondaries", Modem(kAcActivating, kDeviceSecondaries), RASCS_AuthProject},
      {"modem activated first", Modem(kAcActivating, kDeviceActivated), RASCS_Connected},
      {"pppoe config", Device(CallKind::kLinkAuth, kAcActivating, kDeviceConfig), RASCS_ConnectDevice},
      {"pppoe ip-config", Device(CallKind::kLinkAuth, kAcActivating, kDeviceIpConfig), RASCS_AuthProject},
      {"wired ip-config", Device(CallKind::kOther, kAcActivating, kDeviceIpConfig), RASCS_AuthProject},
      {"wired need-auth", Device(CallKind::kOther, kAcActivating, kDeviceNeedAuth), RASCS_Interactive},
      {"connection activated", Modem(kAcActivated, kDeviceActivated), RASCS_Connected},
      {"connection deactivating", Modem(kAcDeactivating, kDeviceActivated), RASCS_Disconnected},
      {"connection deactivated", Modem(kAcDeactivated, kDeviceDisconnected), RASCS_Disconnected},
      {"device failed", Modem(kAcActivating, kDeviceFailed), RASCS_Disconnected},
      {"device failed under activated", Modem(kAcActivated, kDeviceFailed), RASCS_Disconnected},
      {"device deactivating", Modem(kAcActivated, kDeviceDeactivating), RASCS_Disconnected},
      {"device back to disconnected", Modem(kAcActivated, kDeviceDisconnected), RASCS_Disconnected},
      {"device not started yet", Modem(kAcActivating, kDeviceDisconnected, false), RASCS_OpenPort},
      {"device still ending an old call", Modem(kAcActivating, kDeviceDeactivating, false), RASCS_OpenPort},
      {"no device, activating", NoDevice(kAcActivating), RASCS_OpenPort},
      {"no device, activated", NoDevice(kAcActivated), RASCS_Connected},
      {"no device, deactivating", NoDevice(kAcDeactivating), RASCS_Disconnected},
      {"vpn prepare", Vpn(kAcActivating, kVpnPrepare), RASCS_OpenPort},
      {"vpn need-auth over a working device", Vpn(kAcActivating, kVpnNeedAuth), RASCS_PortOpened},
      {"vpn connect", Vpn(kAcActivating, kVpnConnect), RASCS_ConnectDevice},
      {"vpn ip-config", Vpn(kAcActivating, kVpnIpConfigGet), RASCS_AuthProject},
      {"vpn ip-config under an activated connection", Vpn(kAcActivated, kVpnIpConfigGet), RASCS_AuthProject},
      {"vpn activated", Vpn(kAcActivated, kVpnActivated), RASCS_Connected},
      {"vpn failed", Vpn(kAcActivating, kVpnFailed), RASCS_Disconnected},
      {"vpn disconnected", Vpn(kAcActivated, kVpnDisconnected), RASCS_Disconnected},
      {"vpn without VpnState", Vpn(kAcActivated, std::nullopt, kDeviceFailed), RASCS_Connected},
      {"vpn with VpnState unknown", Vpn(kAcActivating, kVpnUnknown), RASCS_OpenPort},
      {"vpn connection deactivating", Vpn(kAcDeactivating, kVpnActivated), RASCS_Disconnected},
  };
  for (const auto& c : cases) EXPECT_EQ(MapConnection(c.view), c.expected) << c.what;
}

using States = std::vector<std::int32_t>;

// Copies the steps into a vector, which gtest can compare with the expected list and print.
States Of(const StepStates& steps) {
  return States(steps.begin(), steps.end());
}

TEST(NmStateMap, StepStatesOnlyWhenActivationMovesOn) {
  // Steps are states passed between two device states; neither end's own state is among them.
  // Going from CONFIG to ACTIVATED on a modem skips IP_CONFIG, so Authenticate appears as a step,
  // while CONFIG to IP_CONFIG gives only the link step because Authenticate is what IP_CONFIG
  // itself maps to.
  const States link_up = {RASCS_AllDevicesConnected};
  const States link_and_auth = {RASCS_AllDevicesConnected, RASCS_Authenticate, RASCS_Authenticated};
  const States authenticated = {RASCS_Authenticated};
  struct StepCase {
    CallKind kind;
    std::uint32_t from, to;
    States expected;
  };
  // The kind decides where authentication falls. A modem authenticates during IP_CONFIG, so
  // Authenticated comes on leaving it; kLinkAuth is done before IP_CONFIG and gets all three steps
  // on entering it; kOther gets only the link step. Moves to a failed or ending state, back to
  // PREPARE, or straight from DISCONNECTED to ACTIVATED give no steps.
  const StepCase cases[] = {
      {CallKind::kModem, kDevicePrepare, kDeviceConfig, {}},
      {CallKind::kModem, kDeviceConfig, kDeviceIpConfig, link_up},
      {CallKind::kModem, kDeviceIpConfig, kDeviceIpCheck, authenticated},
      {CallKind::kModem, kDeviceIpConfig, kDeviceActivated, authenticated},
      {CallKind::kModem, kDeviceIpCheck, kDeviceSecondaries, {}},
      {CallKind::kModem, kDeviceConfig, kDeviceActivated, link_and_auth},
      {CallKind::kModem, kDevicePrepare, kDeviceIpConfig, link_up},
      {CallKind::kModem, kDeviceConfig, kDeviceNeedAuth, {}},
      {CallKind::kModem, kDevicePrepare, kDeviceNeedAuth, {}},
      {CallKind::kModem, kDeviceNeedAuth, kDevicePrepare, {}},
      {CallKind::kModem, kDeviceNeedAuth, kDeviceIpConfig, link_up},
      {CallKind::kModem, kDeviceConfig, kDeviceFailed, {}},
      {CallKind::kModem, kDeviceIpConfig, kDeviceFailed, {}},
      {CallKind::kModem, kDeviceIpConfig, kDeviceDeactivating, {}},
      {CallKind::kModem, kDeviceDisconnected, kDeviceActivated, {}},
      {CallKind::kLinkAuth, kDeviceConfig, kDeviceIpConfig, link_and_auth},
      {CallKind::kLinkAuth, kDeviceIpConfig, kDeviceIpCheck, {}},
      {CallKind::kLinkAuth, kDeviceConfig, kDeviceFailed, {}},
      {CallKind::kOther, kDeviceConfig, kDeviceIpConfig, link_up},
      {CallKind::kOther, kDeviceIpConfig, kDeviceActivated, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Of(DeviceSteps(c.kind, c.from, c.to)), c.expected)
        << "kind " << static_cast<int>(c.kind) << ": " << c.from << " -> " << c.to;
  }
  // VPN moves go through VpnSteps, hence a separate table. The steps fall between CONNECT and
  // IP_CONFIG_GET, so a forward jump across that point gives all three together, and a move to
  // FAILED or DISCONNECTED gives none.
  const struct {
    std::uint32_t from, to;
    States expected;
  } vpn_cases[] = {
      {kVpnPrepare, kVpnNeedAuth, {}},
      {kVpnNeedAuth, kVpnConnect, {}},
      {kVpnConnect, kVpnIpConfigGet, link_and_auth},
      {kVpnConnect, kVpnActivated, link_and_auth},
      {kVpnPrepare, kVpnIpConfigGet, link_and_auth},
      {kVpnIpConfigGet, kVpnActivated, {}},
      {kVpnConnect, kVpnFailed, {}},
      {kVpnNeedAuth, kVpnDisconnected, {}},
  };
  for (const auto& c : vpn_cases)
    EXPECT_EQ(Of(VpnSteps(c.from, c.to)), c.expected) << c.from << " -> " << c.to;
}

// Asks for up to queries states and ends at the first refusal, noted as -1, so a trailing -1 means
// the queue has ended.
std::vector<std::int32_t> Drain(StatusQueue& queue, int queries) {
  std::vector<std::int32_t> seen;
  for (int i = 0; i < queries; ++i) {
    std::int32_t state = 0;
    if (!queue.Next(&state)) {
      seen.push_back(-1);
      break;
    }
    seen.push_back(state);
  }
  return seen;
}

TEST(StatusQueue, EveryStateOnceInOrderThenTheCurrentOneRepeats) {
  StatusQueue queue;
  // Four pushes leave three entries, as the second ConnectDevice equals the last one queued.
  // Queries four and five then repeat the final state.
  for (auto s : {RASCS_OpenPort, RASCS_ConnectDevice, RASCS_ConnectDevice, RASCS_AllDevicesConnected})
    queue.Push(s);
  EXPECT_EQ(Drain(queue, 5),
            (std::vector<std::int32_t>{RASCS_OpenPort, RASCS_ConnectDevice, RASCS_AllDevicesConnected,
                                       RASCS_AllDevicesConnected, RASCS_AllDevicesConnected}));
  // A repeat of the state already given out is not queued again.
  queue.Push(RASCS_AllDevicesConnected);
  // The state last handed out is compared too, even with the queue empty, so this push adds
  // nothing.
  EXPECT_EQ(queue.pending(), 0u);
}

TEST(StatusQueue, GoneShowsDisconnectedOnceThenFails) {
  StatusQueue queue;
  queue.Push(RASCS_Connected);
  // No Disconnected was pushed before the end, so MarkGone has to supply it, behind the Connected
  // that is still waiting.
  queue.MarkGone();
  queue.Push(RASCS_OpenPort);  // nothing is taken after the end
  EXPECT_EQ(Drain(queue, 4), (std::vector<std::int32_t>{RASCS_Connected, RASCS_Disconnected, -1}));
}

TEST(StatusQueue, NothingFollowsADisconnectedState) {
  StatusQueue queue;
  queue.Push(RASCS_Connected);
  queue.Push(RASCS_Disconnected);
  // Disconnected is final, so this push is dropped. Without MarkGone the queue still answers,
  // repeating Disconnected instead of failing.
  queue.Push(RASCS_Connected);
  EXPECT_EQ(Drain(queue, 3),
            (std::vector<std::int32_t>{RASCS_Connected, RASCS_Disconnected, RASCS_Disconnected}));
  // Gone after the disconnected state was given out: the next query fails at once.
  queue.MarkGone();
  // Two queries are allowed, but Drain stops at the first refusal, so the result holds a single
  // -1.
  EXPECT_EQ(Drain(queue, 2), (std::vector<std::int32_t>{-1}));
}

}  // namespace
}  // namespace platform::nm
