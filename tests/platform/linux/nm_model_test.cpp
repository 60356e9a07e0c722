// The connection model fed with property snapshots and signals as the bus code would
// feed them, including messages that arrive out of order.
#include "platform/linux/nm_model.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/linux/nm_state_map.h"

namespace platform::nm {
namespace {

const std::string kAc = "/org/freedesktop/NetworkManager/ActiveConnection/1";
const std::string kModem = "/org/freedesktop/NetworkManager/Devices/modem0";

class ModelTest : public ::testing::Test {
 protected:
  Model model_{[](const std::string& type) { return std::set<std::string>{"gsm", "vpn"}.count(type) > 0; }};
  std::uint64_t serial_ = 0;

  std::uint64_t Next() { return ++serial_; }

  // A gsm connection on the modem, both loaded, the device in the given state.
  HRASCONN AddModemCall(std::uint32_t ac_state, std::uint32_t device_state, const std::string& path = kAc) {
    model_.SetActiveList({path}, Next());
    ConnectionProps props;
    props.type = "gsm";
    props.id = "Modem";
    props.state = ac_state;
    props.devices = std::vector<std::string>{kModem};
    auto missing = model_.UpdateConnection(path, props, Next(), true);
    EXPECT_EQ(missing, std::vector<std::string>{kModem});
    DeviceProps device;
    device.state = device_state;
    device.interface = "ttyUSB0";
    model_.UpdateDevice(kModem, device, Next(), true);
    const Connection* conn = model_.FindLive(path);
    return conn != nullptr ? conn->handle : 0;
  }

  void DeviceSignal(std::uint32_t to, std::optional<std::uint32_t> from = std::nullopt,
                    std::uint64_t serial = 0) {
    DeviceProps props;
    props.state = to;
    model_.UpdateDevice(kModem, props, serial != 0 ? serial : Next(), false, from);
  }

  std::vector<std::int32_t> Queries(HRASCONN handle, int n) {
    std::vector<std::int32_t> seen;
    for (int i = 0; i < n; ++i) {
      std::int32_t state = 0;
      if (!model_.NextState(handle, &state)) {
        seen.push_back(-1);
        break;
      }
      seen.push_back(state);
    }
    return seen;
  }
};

TEST_F(ModelTest, StepsBetweenQueriesAreAllHandedOut) {
  HRASCONN h = AddModemCall(kAcActivating, kDevicePrepare);
  ASSERT_NE(h, 0u);
  DeviceSignal(kDeviceConfig);
  DeviceSignal(kDeviceNeedAuth);
  DeviceSignal(kDeviceIpConfig);
  DeviceSignal(kDeviceActivated);
  EXPECT_EQ(Queries(h, 8),
            (std::vector<std::int32_t>{RASCS_OpenPort, RASCS_ConnectDevice, RASCS_AllDevicesConnected,
                                       RASCS_Authenticate, RASCS_Authenticated, RASCS_AuthProject,
                                       RASCS_Connected, RASCS_Connected}));
}

TEST_F(ModelTest, AMoveThatWentByUnseenIsReplayedFromStateChanged) {
  HRASCONN h = AddModemCall(kAcActivating, kDeviceConfig);
  // StateChanged(IP_CONFIG, old NEED_AUTH) while we still hold CONFIG.
  DeviceSignal(kDeviceIpConfig, kDeviceNeedAuth);
  EXPECT_EQ(Queries(h, 5),
            (std::vector<std::int32_t>{RASCS_ConnectDevice, RASCS_AllDevicesConnected, RASCS_Authenticate,
                                       RASCS_Authenticated, RASCS_AuthProject}));
}

TEST_F(ModelTest, UpdatesOlderThanTheLastAppliedOneAreIgnored) {
  HRASCONN h = AddModemCall(kAcActivating, kDeviceConfig);
  std::uint64_t snapshot = serial_;
  // A PREPARE signal sent before the snapshot, delivered after it.
  DeviceSignal(kDevicePrepare, kDeviceDisconnected, snapshot - 1);
  ConnectionProps stale;
  stale.state = kAcDeactivated;
  model_.UpdateConnection(kAc, stale, snapshot - 2, false);
  model_.SetActiveList({}, 1);
  EXPECT_EQ(Queries(h, 2), (std::vector<std::int32_t>{RASCS_ConnectDevice, RASCS_ConnectDevice}));
  EXPECT_EQ(model_.Listed().size(), 1u);
}

TEST_F(ModelTest, ConnectionGoneWithoutDisconnectShowsDisconnectedThenFails) {
  HRASCONN h = AddModemCall(kAcActivated, kDeviceActivated);
  model_.SetActiveList({}, Next());
  EXPECT_TRUE(model_.Listed().empty());
  EXPECT_EQ(Queries(h, 3), (std::vector<std::int32_t>{RASCS_Connected, RASCS_Disconnected, -1}));
  // The handle stays dead, also once the same object path comes back.
  HRASCONN again = AddModemCall(kAcActivated, kDeviceActivated);
  EXPECT_GT(again, h);
  EXPECT_EQ(Queries(h, 1), (std::vector<std::int32_t>{-1}));
}

TEST_F(ModelTest, ServiceLossFailsAtOnceAndHandlesAreNotReused) {
  HRASCONN h = AddModemCall(kAcActivating, kDeviceConfig);
  DeviceSignal(kDeviceNeedAuth);
  model_.Clear();
  EXPECT_EQ(Queries(h, 1), (std::vector<std::int32_t>{-1}));
  EXPECT_GT(AddModemCall(kAcActivated, kDeviceActivated), h);
}

TEST_F(ModelTest, ConnectionGoingDownIsNoLongerListedButStillAnswers) {
  HRASCONN h = AddModemCall(kAcActivated, kDeviceActivated);
  ConnectionProps down;
  down.state = kAcDeactivating;
  model_.UpdateConnection(kAc, down, Next(), false);
  EXPECT_TRUE(model_.Listed().empty());
  EXPECT_EQ(Queries(h, 3),
            (std::vector<std::int32_t>{RASCS_Connected, RASCS_Disconnected, RASCS_Disconnected}));
}

TEST_F(ModelTest, NewCallOnADeviceStillEndingTheOldOneStartsAtOpenPort) {
  HRASCONN h = AddModemCall(kAcActivating, kDeviceDeactivating);
  DeviceSignal(kDeviceDisconnected);
  DeviceSignal(kDevicePrepare);
  DeviceSignal(kDeviceConfig);
  EXPECT_EQ(Queries(h, 3),
            (std::vector<std::int32_t>{RASCS_OpenPort, RASCS_ConnectDevice, RASCS_ConnectDevice}));
}

TEST_F(ModelTest, UnwatchedTypesGetNoHandleAndAreNotListed) {
  const std::string wired = "/org/freedesktop/NetworkManager/ActiveConnection/7";
  model_.SetActiveList({wired}, Next());
  ConnectionProps props;
  props.type = "802-3-ethernet";
  props.state = kAcActivated;
  props.devices = std::vector<std::string>{"/org/freedesktop/NetworkManager/Devices/eth0"};
  EXPECT_TRUE(model_.UpdateConnection(wired, props, Next(), true).empty());
  EXPECT_TRUE(model_.Listed().empty());
  EXPECT_EQ(model_.FindLive(wired)->handle, 0u);
}

TEST_F(ModelTest, VpnFollowsVpnStateAndIgnoresTheDeviceBelow) {
  const std::string vpn = "/org/freedesktop/NetworkManager/ActiveConnection/3";
  model_.SetActiveList({vpn}, Next());
  ConnectionProps props;
  props.type = "vpn";
  props.vpn = true;
  props.state = kAcActivating;
  props.devices = std::vector<std::string>{kModem};
  model_.UpdateConnection(vpn, props, Next(), true);
  DeviceProps device;
  device.state = kDeviceActivated;
  device.ip_interface = "eth0";
  model_.UpdateDevice(kModem, device, Next(), true);
  HRASCONN h = model_.FindLive(vpn)->handle;
  for (std::uint32_t s : {kVpnPrepare, kVpnNeedAuth, kVpnConnect, kVpnIpConfigGet, kVpnActivated}) {
    ConnectionProps change;
    change.vpn_state = s;
    model_.UpdateConnection(vpn, change, Next(), false);
  }
  EXPECT_EQ(Queries(h, 8), (std::vector<std::int32_t>{RASCS_OpenPort, RASCS_Authenticate, RASCS_Authenticated,
                                                      RASCS_ConnectDevice, RASCS_AllDevicesConnected,
                                                      RASCS_AuthProject, RASCS_Connected, RASCS_Connected}));
  // The VPN's underlying device is not a dial-up interface.
  EXPECT_TRUE(model_.IpInterfaces().empty());
}

TEST_F(ModelTest, InterfaceGenerationChangesOnlyWithTheInterfaceSet) {
  AddModemCall(kAcActivating, kDeviceIpConfig);
  unsigned before = model_.InterfacesGeneration();
  DeviceProps props;
  props.ip_interface = "ppp0";
  model_.UpdateDevice(kModem, props, Next(), false);
  EXPECT_EQ(model_.IpInterfaces(), std::vector<std::string>{"ppp0"});
  unsigned with_ppp = model_.InterfacesGeneration();
  EXPECT_NE(with_ppp, before);
  DeviceSignal(kDeviceActivated);
  EXPECT_EQ(model_.InterfacesGeneration(), with_ppp);
  model_.SetActiveList({}, Next());
  EXPECT_TRUE(model_.IpInterfaces().empty());
  EXPECT_NE(model_.InterfacesGeneration(), with_ppp);
}

}  // namespace
}  // namespace platform::nm
