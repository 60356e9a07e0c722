// The connection model fed with property snapshots and signals as the bus code would
// feed them, including messages that arrive out of order.
#include "platform/linux/nm_model.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/linux/nm_state_map.h"

namespace platform::nm {
namespace {

const std::string kAc = "/org/freedesktop/NetworkManager/ActiveConnection/1";
const std::string kModem = "/org/freedesktop/NetworkManager/Devices/modem0";

// Feeds a Model by hand, without a bus. The first callback decides which connection types are
// watched, the second finds the interface that holds one of a VPN's addresses. Updates carry a
// serial, normally from Next(), so a test can also replay an old one.
class ModelTest : public ::testing::Test {
 protected:
  // Which interface holds which address, as the system would answer.
  std::map<std::string, std::string> interface_of_;
  int tunnel_searches_ = 0;
  Model model_{[](const std::string& type) {
                 return std::set<std::string>{"gsm", "vpn", "wireguard"}.count(type) > 0;
               },
               [this](const std::vector<std::string>& addresses) {
                 // Counted on misses as well as hits, so tests can tell when the model searched.
                 // The first listed address with a known interface wins, and an empty string means
                 // none was found.
                 ++tunnel_searches_;
                 for (const auto& address : addresses) {
                   auto it = interface_of_.find(address);
                   if (it != interface_of_.end()) return it->second;
                 }
                 return std::string();
               }};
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
    // The final true marks a full snapshot. The model must ask for the modem on each use of this
    // helper, so a second call in a test also shows that the device was forgotten along with its
    // last connection.
    auto missing = model_.UpdateConnection(path, props, Next(), true);
    EXPECT_EQ(missing, std::vector<std::string>{kModem});
    DeviceProps device;
    device.state = device_state;
    device.interface = "ttyUSB0";
    model_.UpdateDevice(kModem, device, Next(), true);
    const Connection* conn = model_.FindLive(path);
    return conn != nullptr ? conn->handle : 0;
  }

  // Feeds a partial device update holding only the state. from plays the old state of a
  // StateChanged signal; without it the update is like a bare property change. A serial of 0 means
  // the next one, which works because Next() starts at 1.
  void DeviceSignal(std::uint32_t to, std::optional<std::uint32_t> from = std::nullopt,
                    std::uint64_t serial = 0) {
    DeviceProps props;
    props.state = to;
    model_.UpdateDevice(kModem, props, serial != 0 ? serial : Next(), false, from);
  }

  // Asks for up to n states and stops at the first failure, which is recorded as -1. A dead handle
  // therefore gives {-1} whatever positive n is.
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
  // A modem call with saved secrets: ModemManager dials in CONFIG, pppd runs in IP_CONFIG.
  for (std::uint32_t s :
       {kDeviceConfig, kDeviceIpConfig, kDeviceIpCheck, kDeviceSecondaries, kDeviceActivated})
    DeviceSignal(s);
  // CONFIG to IP_CONFIG inserts AllDevicesConnected before Authenticate, and IP_CONFIG to IP_CHECK
  // inserts Authenticated before AuthProject. SECONDARIES maps to AuthProject again and is not
  // queued twice, so the eighth query only repeats Connected.
  EXPECT_EQ(Queries(h, 8),
            (std::vector<std::int32_t>{RASCS_OpenPort, RASCS_ConnectDevice, RASCS_AllDevicesConnected,
                                       RASCS_Authenticate, RASCS_Authenticated, RASCS_AuthProject,
                                       RASCS_Connected, RASCS_Connected}));
}

TEST_F(ModelTest, AMoveThatWentByUnseenIsReplayedFromStateChanged) {
  HRASCONN h = AddModemCall(kAcActivating, kDeviceConfig);
  // StateChanged(IP_CHECK, old IP_CONFIG) while we still hold CONFIG.
  DeviceSignal(kDeviceIpCheck, kDeviceIpConfig);
  // ConnectDevice comes from the CONFIG already held. The missed move to IP_CONFIG adds
  // AllDevicesConnected and Authenticate, and the move on to IP_CHECK adds Authenticated and
  // AuthProject.
  EXPECT_EQ(Queries(h, 5),
            (std::vector<std::int32_t>{RASCS_ConnectDevice, RASCS_AllDevicesConnected, RASCS_Authenticate,
                                       RASCS_Authenticated, RASCS_AuthProject}));
}

TEST_F(ModelTest, ADeviceFirstSeenMidCallGivesTheStepsItMustHavePassed) {
  // The call was listed while activating; its device's snapshot came when pppd already ran.
  HRASCONN h = AddModemCall(kAcActivating, kDeviceIpConfig);
  // Nothing is queued while the device is still unknown, so no OpenPort comes first. The link step
  // is derived from IP_CONFIG having been reached, and the third query repeats the current state.
  EXPECT_EQ(Queries(h, 3),
            (std::vector<std::int32_t>{RASCS_AllDevicesConnected, RASCS_Authenticate, RASCS_Authenticate}));
  // Found already on line: straight to ON LINE, nothing made up before it.
  model_.SetActiveList({}, Next());
  HRASCONN up =
      AddModemCall(kAcActivated, kDeviceActivated, "/org/freedesktop/NetworkManager/ActiveConnection/2");
  EXPECT_EQ(Queries(up, 2), (std::vector<std::int32_t>{RASCS_Connected, RASCS_Connected}));
}

TEST_F(ModelTest, UpdatesOlderThanTheLastAppliedOneAreIgnored) {
  HRASCONN h = AddModemCall(kAcActivating, kDeviceConfig);
  // The helper used serial 1 for the list, 2 for the connection and 3 for the device, so snapshot
  // is 3. The updates below carry 2, 1 and 1: the first two are older than what they touch, and
  // the last merely equals the serial of the current list, which must not be enough either.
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
  // Dropping out of the list queues a Disconnected that no update announced; queries fail only
  // after it has been handed out.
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
  // Clear discards the ConnectDevice and Interactive states still waiting and adds no
  // Disconnected, unlike a connection that leaves the list.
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
  // DEACTIVATING and DISCONNECTED here belong to the previous call, as the device has not started
  // on this one yet. Both give OpenPort, as does PREPARE, so it is queued once and CONFIG brings
  // ConnectDevice.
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
  // An empty result means the model wants no device fetched for this connection. It is still
  // tracked, so FindLive finds it, but with handle 0.
  EXPECT_TRUE(model_.UpdateConnection(wired, props, Next(), true).empty());
  EXPECT_TRUE(model_.Listed().empty());
  EXPECT_EQ(model_.FindLive(wired)->handle, 0u);
}

const std::string kVpnAc = "/org/freedesktop/NetworkManager/ActiveConnection/3";
const std::string kVpnIp4 = "/org/freedesktop/NetworkManager/IP4Config/3";
const std::string kVpnIp6 = "/org/freedesktop/NetworkManager/IP6Config/3";

class VpnModelTest : public ModelTest {
 protected:
  // A VPN over the modem's link, as NetworkManager first publishes it.
  HRASCONN AddVpn(std::uint32_t ac_state) {
    model_.SetActiveList({kVpnAc}, Next());
    ConnectionProps props;
    props.type = "vpn";
    props.vpn = true;
    props.state = ac_state;
    props.devices = std::vector<std::string>{kModem};
    props.ip4_config = "/";
    props.ip6_config = "/";
    model_.UpdateConnection(kVpnAc, props, Next(), true);
    DeviceProps device;
    device.state = kDeviceActivated;
    device.ip_interface = "eth0";
    model_.UpdateDevice(kModem, device, Next(), true);
    return model_.FindLive(kVpnAc)->handle;
  }
  void VpnState(std::uint32_t state) {
    ConnectionProps change;
    change.vpn_state = state;
    model_.UpdateConnection(kVpnAc, change, Next(), false);
  }
  // NetworkManager publishes the VPN's IP configurations at ACTIVATED.
  void PublishConfigs(std::vector<std::string> v4, std::vector<std::string> v6) {
    ConnectionProps change;
    change.ip4_config = kVpnIp4;
    change.ip6_config = kVpnIp6;
    model_.UpdateConnection(kVpnAc, change, Next(), false);
    EXPECT_EQ(model_.MissingIpConfigs(), (std::vector<IpConfigRef>{{kVpnIp4, false}, {kVpnIp6, true}}));
    IpConfigProps props;
    props.addresses = std::move(v4);
    model_.UpdateIpConfig(kVpnIp4, props, Next(), true);
    props.addresses = std::move(v6);
    model_.UpdateIpConfig(kVpnIp6, props, Next(), true);
    EXPECT_TRUE(model_.MissingIpConfigs().empty());
  }
};

TEST_F(VpnModelTest, FollowsVpnStateAndIgnoresTheDeviceBelow) {
  HRASCONN h = AddVpn(kAcActivating);
  // What NetworkManager 1.42 with its OpenVPN plugin emits; the connection itself turns
  // ACTIVATED just before the VPN does.
  VpnState(kVpnPrepare);
  VpnState(kVpnNeedAuth);
  VpnState(kVpnConnect);
  VpnState(kVpnIpConfigGet);
  ConnectionProps activated;
  activated.state = kAcActivated;
  // With the VPN still at IP_CONFIG_GET this must not give Connected; the state stays AuthProject,
  // which is already queued. Connected has to wait for the VPN's own ACTIVATED.
  model_.UpdateConnection(kVpnAc, activated, Next(), false);
  VpnState(kVpnActivated);
  EXPECT_EQ(Queries(h, 9),
            (std::vector<std::int32_t>{RASCS_OpenPort, RASCS_PortOpened, RASCS_ConnectDevice,
                                       RASCS_AllDevicesConnected, RASCS_Authenticate, RASCS_Authenticated,
                                       RASCS_AuthProject, RASCS_Connected, RASCS_Connected}));
  // The VPN's underlying device is not its interface.
  EXPECT_TRUE(model_.IpInterfaces().empty());
}

TEST_F(VpnModelTest, AVpnStateThatArrivesLateStillGivesThePassedSteps) {
  // The VPN went through CONNECT before its state was fetched.
  HRASCONN h = AddVpn(kAcActivating);
  VpnState(kVpnIpConfigGet);
  // OpenPort was queued while VpnState was unknown. The jump to IP_CONFIG_GET supplies the link
  // and authentication steps, but not ConnectDevice, which belongs to the CONNECT state that was
  // never seen.
  EXPECT_EQ(Queries(h, 5),
            (std::vector<std::int32_t>{RASCS_OpenPort, RASCS_AllDevicesConnected, RASCS_Authenticate,
                                       RASCS_Authenticated, RASCS_AuthProject}));
  // Found already up: no steps are made up.
  model_.SetActiveList({}, Next());
  Queries(h, 3);
  HRASCONN up = AddVpn(kAcActivated);
  VpnState(kVpnActivated);
  EXPECT_EQ(Queries(up, 2), (std::vector<std::int32_t>{RASCS_Connected, RASCS_Connected}));
}

TEST_F(VpnModelTest, TrafficCountsOnTheTunnelThatHoldsTheVpnsAddresses) {
  interface_of_ = {{"10.8.0.2", "tun0"}, {"10.198.0.1", "eth0"}};
  HRASCONN h = AddVpn(kAcActivating);
  VpnState(kVpnActivated);
  unsigned before = model_.InterfacesGeneration();
  PublishConfigs({"10.8.0.2"}, {});
  EXPECT_EQ(model_.IpInterfaces(), std::vector<std::string>{"tun0"});
  EXPECT_NE(model_.InterfacesGeneration(), before);
  // Queries do not search again once the tunnel is known.
  int searches = tunnel_searches_;
  Queries(h, 30);
  EXPECT_EQ(tunnel_searches_, searches);
  // Down: the tunnel no longer counts.
  model_.SetActiveList({}, Next());
  EXPECT_TRUE(model_.IpInterfaces().empty());
}

TEST_F(VpnModelTest, ATunnelNotFoundLightsNothingAndIsLookedForAgain) {
  HRASCONN h = AddVpn(kAcActivating);
  VpnState(kVpnActivated);
  PublishConfigs({"10.8.0.2"}, {"fd00::2"});
  EXPECT_TRUE(model_.IpInterfaces().empty()) << "no interface holds the VPN's addresses";
  unsigned before = model_.InterfacesGeneration();
  // The IPv6 address turns up on an interface: found by a later status query.
  interface_of_ = {{"fd00::2", "tun7"}};
  Queries(h, 12);
  EXPECT_EQ(model_.IpInterfaces(), std::vector<std::string>{"tun7"});
  EXPECT_NE(model_.InterfacesGeneration(), before);
}

TEST_F(VpnModelTest, AVpnWithoutAddressesNeverSearches) {
  HRASCONN h = AddVpn(kAcActivating);
  VpnState(kVpnActivated);
  PublishConfigs({}, {});
  Queries(h, 30);
  // With two loaded but empty configurations there is nothing to look up, so even thirty queries
  // must not cause a search.
  EXPECT_EQ(tunnel_searches_, 0);
  EXPECT_TRUE(model_.IpInterfaces().empty());
}

TEST_F(ModelTest, WireguardCountsItsOwnDevice) {
  const std::string wg = "/org/freedesktop/NetworkManager/ActiveConnection/5";
  const std::string device = "/org/freedesktop/NetworkManager/Devices/wg0";
  model_.SetActiveList({wg}, Next());
  ConnectionProps props;
  props.type = "wireguard";
  props.state = kAcActivated;
  props.devices = std::vector<std::string>{device};
  model_.UpdateConnection(wg, props, Next(), true);
  DeviceProps d;
  d.state = kDeviceActivated;
  d.ip_interface = "wg0";
  model_.UpdateDevice(device, d, Next(), true);
  EXPECT_EQ(model_.IpInterfaces(), std::vector<std::string>{"wg0"});
  EXPECT_EQ(tunnel_searches_, 0);
}

TEST_F(ModelTest, InterfaceGenerationChangesOnlyWithTheInterfaceSet) {
  AddModemCall(kAcActivating, kDeviceIpConfig);
  unsigned before = model_.InterfacesGeneration();
  DeviceProps props;
  props.ip_interface = "ppp0";
  model_.UpdateDevice(kModem, props, Next(), false);
  // ttyUSB0, the modem's interface, is not part of the set; only ip_interface counts.
  EXPECT_EQ(model_.IpInterfaces(), std::vector<std::string>{"ppp0"});
  unsigned with_ppp = model_.InterfacesGeneration();
  EXPECT_NE(with_ppp, before);
  DeviceSignal(kDeviceActivated);
  // A state change alone leaves the set at ppp0 and so the generation too, while removing the
  // connection empties the set and changes the number.
  EXPECT_EQ(model_.InterfacesGeneration(), with_ppp);
  model_.SetActiveList({}, Next());
  EXPECT_TRUE(model_.IpInterfaces().empty());
  EXPECT_NE(model_.InterfacesGeneration(), with_ppp);
}

}  // namespace
}  // namespace platform::nm
