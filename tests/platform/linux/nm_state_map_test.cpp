// The NetworkManager-to-dial-up state table, the step states between two NetworkManager
// states, and the per-connection queue that hands every state to a status query.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dialup.h"
#include "platform/linux/nm_state_map.h"
#include "platform/linux/status_queue.h"

namespace platform::nm {
namespace {

struct MapCase {
  const char* what;
  ConnectionView view;
  std::int32_t expected;
};

ConnectionView Device(std::uint32_t ac, std::uint32_t device, bool progressed = true) {
  ConnectionView v;
  v.ac_state = ac;
  v.device_state = device;
  v.device_progressed = progressed;
  return v;
}

ConnectionView Vpn(std::uint32_t ac, std::optional<std::uint32_t> vpn_state,
                   std::uint32_t device = kDeviceActivated) {
  ConnectionView v = Device(ac, device);
  v.vpn = true;
  v.vpn_state = vpn_state;
  return v;
}

ConnectionView NoDevice(std::uint32_t ac) {
  ConnectionView v;
  v.ac_state = ac;
  return v;
}

TEST(NmStateMap, MapsEveryActivationStage) {
  const MapCase cases[] = {
      {"device prepare", Device(kAcActivating, kDevicePrepare), RASCS_OpenPort},
      {"device config", Device(kAcActivating, kDeviceConfig), RASCS_ConnectDevice},
      {"device need-auth", Device(kAcActivating, kDeviceNeedAuth), RASCS_Authenticate},
      {"device ip-config", Device(kAcActivating, kDeviceIpConfig), RASCS_AuthProject},
      {"device ip-check", Device(kAcActivating, kDeviceIpCheck), RASCS_AuthProject},
      {"device secondaries", Device(kAcActivating, kDeviceSecondaries), RASCS_AuthProject},
      {"device activated first", Device(kAcActivating, kDeviceActivated), RASCS_Connected},
      {"connection activated", Device(kAcActivated, kDeviceActivated), RASCS_Connected},
      {"connection deactivating", Device(kAcDeactivating, kDeviceActivated), RASCS_Disconnected},
      {"connection deactivated", Device(kAcDeactivated, kDeviceDisconnected), RASCS_Disconnected},
      {"device failed", Device(kAcActivating, kDeviceFailed), RASCS_Disconnected},
      {"device failed under activated", Device(kAcActivated, kDeviceFailed), RASCS_Disconnected},
      {"device deactivating", Device(kAcActivated, kDeviceDeactivating), RASCS_Disconnected},
      {"device back to disconnected", Device(kAcActivated, kDeviceDisconnected), RASCS_Disconnected},
      {"device not started yet", Device(kAcActivating, kDeviceDisconnected, false), RASCS_OpenPort},
      {"device still ending an old call", Device(kAcActivating, kDeviceDeactivating, false), RASCS_OpenPort},
      {"no device, activating", NoDevice(kAcActivating), RASCS_OpenPort},
      {"no device, activated", NoDevice(kAcActivated), RASCS_Connected},
      {"no device, deactivating", NoDevice(kAcDeactivating), RASCS_Disconnected},
      {"vpn prepare", Vpn(kAcActivating, kVpnPrepare), RASCS_OpenPort},
      {"vpn need-auth over a working device", Vpn(kAcActivating, kVpnNeedAuth), RASCS_Authenticate},
      {"vpn connect", Vpn(kAcActivating, kVpnConnect), RASCS_ConnectDevice},
      {"vpn ip-config", Vpn(kAcActivating, kVpnIpConfigGet), RASCS_AuthProject},
      {"vpn activated", Vpn(kAcActivated, kVpnActivated), RASCS_Connected},
      {"vpn failed", Vpn(kAcActivating, kVpnFailed), RASCS_Disconnected},
      {"vpn disconnected", Vpn(kAcActivated, kVpnDisconnected), RASCS_Disconnected},
      {"vpn without VpnState", Vpn(kAcActivated, std::nullopt, kDeviceFailed), RASCS_Connected},
      {"vpn connection deactivating", Vpn(kAcDeactivating, kVpnActivated), RASCS_Disconnected},
  };
  for (const auto& c : cases) EXPECT_EQ(MapConnection(c.view), c.expected) << c.what;
}

TEST(NmStateMap, StepStatesOnlyWhenActivationMovesOn) {
  struct StepCase {
    bool vpn;
    std::uint32_t from, to;
    std::optional<std::int32_t> expected;
  };
  const StepCase cases[] = {
      {false, kDeviceConfig, kDeviceNeedAuth, RASCS_AllDevicesConnected},
      {false, kDeviceConfig, kDeviceIpConfig, RASCS_AllDevicesConnected},
      {false, kDeviceConfig, kDeviceFailed, std::nullopt},
      {false, kDeviceConfig, kDeviceDeactivating, std::nullopt},
      {false, kDeviceNeedAuth, kDeviceIpConfig, RASCS_Authenticated},
      {false, kDeviceNeedAuth, kDevicePrepare, RASCS_Authenticated},
      {false, kDeviceNeedAuth, kDeviceFailed, std::nullopt},
      {false, kDevicePrepare, kDeviceConfig, std::nullopt},
      {false, kDeviceIpConfig, kDeviceActivated, std::nullopt},
      {true, kVpnConnect, kVpnIpConfigGet, RASCS_AllDevicesConnected},
      {true, kVpnNeedAuth, kVpnConnect, RASCS_Authenticated},
      {true, kVpnConnect, kVpnFailed, std::nullopt},
      {true, kVpnNeedAuth, kVpnDisconnected, std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = c.vpn ? VpnStepState(c.from, c.to) : DeviceStepState(c.from, c.to);
    EXPECT_EQ(got, c.expected) << (c.vpn ? "vpn " : "device ") << c.from << " -> " << c.to;
  }
}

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
  for (auto s : {RASCS_OpenPort, RASCS_ConnectDevice, RASCS_ConnectDevice, RASCS_AllDevicesConnected})
    queue.Push(s);
  EXPECT_EQ(Drain(queue, 5),
            (std::vector<std::int32_t>{RASCS_OpenPort, RASCS_ConnectDevice, RASCS_AllDevicesConnected,
                                       RASCS_AllDevicesConnected, RASCS_AllDevicesConnected}));
  // A repeat of the state already given out is not queued again.
  queue.Push(RASCS_AllDevicesConnected);
  EXPECT_EQ(queue.pending(), 0u);
}

TEST(StatusQueue, GoneShowsDisconnectedOnceThenFails) {
  StatusQueue queue;
  queue.Push(RASCS_Connected);
  queue.MarkGone();
  queue.Push(RASCS_OpenPort);  // nothing is taken after the end
  EXPECT_EQ(Drain(queue, 4), (std::vector<std::int32_t>{RASCS_Connected, RASCS_Disconnected, -1}));
}

TEST(StatusQueue, NothingFollowsADisconnectedState) {
  StatusQueue queue;
  queue.Push(RASCS_Connected);
  queue.Push(RASCS_Disconnected);
  queue.Push(RASCS_Connected);
  EXPECT_EQ(Drain(queue, 3),
            (std::vector<std::int32_t>{RASCS_Connected, RASCS_Disconnected, RASCS_Disconnected}));
  // Gone after the disconnected state was given out: the next query fails at once.
  queue.MarkGone();
  EXPECT_EQ(Drain(queue, 2), (std::vector<std::int32_t>{-1}));
}

}  // namespace
}  // namespace platform::nm
