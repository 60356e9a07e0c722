// The NetworkManager dial-up service against python-dbusmock's NetworkManager: state
// tracking from signals, the listing protocol, the type filter and hang-up.
#include <cstring>

#include "platform/linux/nm_names.h"
#include "tests/platform/linux/nm_dialup_fixture.h"

namespace qtest {
namespace {

using namespace platform;
using namespace platform::nm;

TEST_F(NmDialUpTest, ModemCallHandsEveryStateToAQueryAndDisconnectsBeforeFailing) {
  ModemCall call = StartModemCall();
  ASSERT_EQ(mock().error(), "");
  NmDialUp service;

  std::uint32_t result = 1;
  // For an NmDialUp this picks the settling overload: one listing starts a fresh fetch, and the
  // one made after that fetch ends is returned.
  auto entries = List(service, &result);
  ASSERT_EQ(result, kRasSuccess);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_STREQ(entries[0].szEntryName, "Dial Modem");
  EXPECT_STREQ(entries[0].szDeviceType, "gsm");
  EXPECT_STREQ(entries[0].szDeviceName, "ttyUSB0");
  HRASCONN h = entries[0].hrasconn;
  ASSERT_NE(h, 0u);
  // This query uses up RASCS_OpenPort, which is why the list of seven below starts at
  // RASCS_ConnectDevice.
  EXPECT_EQ(Statuses(service, h, 1), std::vector<std::int32_t>{RASCS_OpenPort});

  // NetworkManager runs through a modem call's states (saved secrets: no NEED_AUTH)
  // faster than the monitor asks.
  for (std::uint32_t state :
       {kDevicePrepare, kDeviceConfig, kDeviceIpConfig, kDeviceIpCheck, kDeviceSecondaries})
    mock().SetDeviceState(call.device, state);
  mock().SetIpInterface(call.device, "wwan0");
  mock().SetDeviceState(call.device, kDeviceActivated);
  mock().SetActiveState(call.active, kAcActivated);
  ASSERT_EQ(mock().error(), "");
  // Signals are applied while the service is being pumped; without this wait the queries below
  // could run before the new states have arrived.
  ASSERT_TRUE(
      PumpUntil(service, [&] { return service.IpInterfaces() == std::vector<std::string>{"wwan0"}; }));
  // Each query hands out one state in order, however fast they came. Six distinct states answer
  // the first six queries, and the seventh repeats RASCS_Connected because the last state of a
  // live call stays.
  EXPECT_EQ(
      Statuses(service, h, 7),
      (std::vector<std::int32_t>{RASCS_ConnectDevice, RASCS_AllDevicesConnected, RASCS_Authenticate,
                                 RASCS_Authenticated, RASCS_AuthProject, RASCS_Connected, RASCS_Connected}));

  // Taken before the teardown so that the change can be seen afterwards. Only a difference is
  // checked, not by how much the counter moved.
  unsigned generation = service.InterfacesGeneration();
  mock().SetActiveState(call.active, kAcDeactivating);
  mock().SetDeviceState(call.device, kDeviceDeactivating);
  mock().RemoveActive(call.device, call.active);
  ASSERT_EQ(mock().error(), "");
  ASSERT_TRUE(PumpUntil(service, [&] { return service.IpInterfaces().empty(); }));
  EXPECT_NE(service.InterfacesGeneration(), generation);
  // Three queries are allowed but two results come back, because Statuses() stops at the first
  // failure. The deactivating states add no entry of their own; RASCS_Disconnected is given once
  // and then the handle is dead.
  EXPECT_EQ(Statuses(service, h, 3), (std::vector<std::int32_t>{RASCS_Disconnected, kFailed}));
  EXPECT_EQ(Statuses(service, h, 1), std::vector<std::int32_t>{kFailed});
  EXPECT_TRUE(List(service, &result).empty());
  EXPECT_EQ(result, kRasSuccess);
}

TEST_F(NmDialUpTest, VpnFollowsVpnStateAndCountsOnTheInterfaceHoldingItsAddress) {
  std::string base = mock().AddDevice("eth0", kDeviceTypeEthernet, "eth0", kDeviceActivated);
  mock().SetIpInterface(base, "eth0");
  std::string active = mock().AddActive(mock().AddProfile("Office", "vpn"), "1", kAcActivating);
  mock().MakeVpn(active, kVpnPrepare);
  // The VPN's active connection names the link it runs over, not a tunnel device, so its own
  // interface can't be read from this list.
  mock().SetActiveDevices(active, {base});
  ASSERT_EQ(mock().error(), "");
  NmDialUp service;
  std::uint32_t result = 1;
  auto entries = List(service, &result);
  ASSERT_EQ(entries.size(), 1u);
  // No status is queried between here and the state changes, so the state from kVpnPrepare is
  // still waiting and heads the list of nine below.
  HRASCONN h = entries[0].hrasconn;

  // As NetworkManager 1.42 runs an OpenVPN call; the tunnel's address is one this
  // machine's loopback holds, so the system's own interface list finds it.
  for (std::uint32_t state : {kVpnNeedAuth, kVpnConnect, kVpnIpConfigGet}) mock().SetVpnState(active, state);
  mock().SetIp4Config(active, mock().AddIp4Config("9", "127.0.0.1"));
  mock().SetActiveState(active, kAcActivated);
  mock().SetVpnState(active, kVpnActivated);
  ASSERT_EQ(mock().error(), "");
  ASSERT_TRUE(PumpUntil(service, [&] { return service.IpInterfaces() == std::vector<std::string>{"lo"}; }))
      << "the base link eth0 must not count, the tunnel must";
  // Eight distinct states and a repeated RASCS_Connected make nine. RASCS_PortOpened shows up here
  // and not in the modem test, which goes through no need-auth state.
  EXPECT_EQ(Statuses(service, h, 9),
            (std::vector<std::int32_t>{RASCS_OpenPort, RASCS_PortOpened, RASCS_ConnectDevice,
                                       RASCS_AllDevicesConnected, RASCS_Authenticate, RASCS_Authenticated,
                                       RASCS_AuthProject, RASCS_Connected, RASCS_Connected}));
}

TEST_F(NmDialUpTest, TwoConnectionsTakeTheTooSmallPathAndComeInNetworkManagersOrder) {
  // Object names and ids chosen so that neither sorts into NetworkManager's order.
  std::string zed = mock().AddProfile("Zed Modem", "gsm");
  std::string alpha = mock().AddProfile("Alpha DSL", "pppoe");
  mock().AddActive(zed, "9", kAcActivated);
  mock().AddActive(alpha, "2", kAcActivated);
  ASSERT_EQ(mock().error(), "");
  NmDialUp service;
  // EnumConnections() is called directly below and answers from the last complete fetch.
  // Unsettled, it could still give the empty starting list, and the too-small path would not be
  // taken.
  ASSERT_TRUE(Settle(service));

  // Room for one entry while two connections exist: the call must refuse and set cb to the full
  // need, 2 x 412 = 824 bytes.
  RASCONNA one{};
  one.dwSize = sizeof one;
  std::uint32_t cb = sizeof one;
  std::uint32_t count = 0;
  ASSERT_EQ(service.EnumConnections(&one, &cb, &count), ERROR_BUFFER_TOO_SMALL);
  ASSERT_EQ(cb, 2 * sizeof(RASCONNA));

  // 824 / 412 gives two entries, and cb goes into the second call unchanged because it now matches
  // the size of the block. The caller has to set dwSize in the first entry again, as this is new
  // memory.
  std::vector<RASCONNA> block(cb / sizeof(RASCONNA));
  block[0].dwSize = sizeof(RASCONNA);
  ASSERT_EQ(service.EnumConnections(block.data(), &cb, &count), kRasSuccess);
  ASSERT_EQ(count, 2u);
  // Sorting by profile name would put Alpha first, and sorting by the ids "9" and "2" would too.
  // Zed first can only be the order in which the connections were added.
  EXPECT_STREQ(block[0].szEntryName, "Zed Modem");
  EXPECT_STREQ(block[0].szDeviceType, "gsm");
  EXPECT_STREQ(block[1].szEntryName, "Alpha DSL");
  EXPECT_STREQ(block[1].szDeviceType, "pppoe");
  // The caller set dwSize in the first entry only and the vector zeroed the rest, so this value
  // was written by the service.
  EXPECT_EQ(block[1].dwSize, sizeof(RASCONNA));
  EXPECT_NE(block[0].hrasconn, 0u);
  EXPECT_NE(block[0].hrasconn, block[1].hrasconn);
  for (const auto& entry : block) {
    EXPECT_EQ(Statuses(service, entry.hrasconn, 1), std::vector<std::int32_t>{RASCS_Connected});
  }
}

TEST_F(NmDialUpTest, TheTypeSetDecidesWhatIsListed) {
  mock().AddActive(mock().AddProfile("Wired", "802-3-ethernet"), "5", kAcActivated);
  mock().AddActive(mock().AddProfile("Phone", "bluetooth"), "6", kAcActivated);
  ASSERT_EQ(mock().error(), "");
  NmDialUpOptions all;
  all.all_types = true;
  NmDialUpOptions wired_only;
  // An own set replaces the default one instead of adding to it: the bluetooth call, listed by
  // default, is absent from the third case.
  wired_only.types = {"802-3-ethernet"};
  struct Case {
    const char* what;
    NmDialUpOptions options;
    std::vector<std::string> types;
  };
  const Case cases[] = {
      {"default dial-up types", NmDialUpOptions{}, {"bluetooth"}},
      {"all types", all, {"802-3-ethernet", "bluetooth"}},
      {"own set", wired_only, {"802-3-ethernet"}},
  };
  // The options are given at construction, so each case builds its own service against the same
  // two connections.
  for (const auto& c : cases) {
    NmDialUp service(c.options);
    std::uint32_t result = 1;
    std::vector<std::string> types;
    for (const auto& entry : List(service, &result)) types.emplace_back(entry.szDeviceType);
    EXPECT_EQ(result, kRasSuccess) << c.what;
    // The comparison covers order as well as content: with all types, ethernet comes first because
    // it was added first.
    EXPECT_EQ(types, c.types) << c.what;
  }
}

TEST_F(NmDialUpTest, LongIdsAreCutToTheEntryField) {
  std::string id(400, 'x');
  mock().AddActive(mock().AddProfile(id, "gsm"), "3", kAcActivated);
  NmDialUp service;
  std::uint32_t result = 1;
  auto entries = List(service, &result);
  ASSERT_EQ(entries.size(), 1u);
  // Of the 400 characters exactly RAS_MaxEntryName remain, and strlen() finding that length shows
  // that the terminator still fits behind them.
  EXPECT_EQ(std::strlen(entries[0].szEntryName), RAS_MaxEntryName);
  EXPECT_EQ(std::string(entries[0].szEntryName), id.substr(0, RAS_MaxEntryName));
}

TEST_F(NmDialUpTest, AcceptedHangUpDeactivatesAndTheCallEndsDisconnected) {
  ModemCall call = ConnectedModemCall();
  NmDialUp service;
  HRASCONN h = OnlyHandle(service);
  EXPECT_EQ(Statuses(service, h, 1), std::vector<std::int32_t>{RASCS_Connected});

  EXPECT_EQ(service.HangUp(h), kRasSuccess);
  // Exactly one deactivation, for the object path of this call, reached the mock.
  EXPECT_EQ(mock().DeactivateCalls(), std::vector<std::string>{call.active});
  // The mock drops the connection before it answers; what it sent is applied on return.
  EXPECT_EQ(Statuses(service, h, 3), (std::vector<std::int32_t>{RASCS_Disconnected, kFailed}));
  // Once the call has ended its handle is refused like an unknown one.
  EXPECT_NE(service.HangUp(h), kRasSuccess);
}

TEST_F(NmDialUpTest, RefusedOrUnknownHangUpIsNonZeroAndChangesNothing) {
  ConnectedModemCall();
  mock().RefuseDeactivate();
  ASSERT_EQ(mock().error(), "");
  NmDialUp service;
  HRASCONN h = OnlyHandle(service);

  EXPECT_NE(service.HangUp(h), kRasSuccess);
  // The refusal came from the mock, so the call was really made and counted.
  EXPECT_EQ(mock().DeactivateCalls().size(), 1u);
  // No connection has this handle, so it must be turned down without asking NetworkManager: the
  // count stays at 1.
  EXPECT_NE(service.HangUp(h + 1000), kRasSuccess);
  EXPECT_EQ(mock().DeactivateCalls().size(), 1u);
  EXPECT_EQ(Statuses(service, h, 2), (std::vector<std::int32_t>{RASCS_Connected, RASCS_Connected}));
  // Lists afresh, so this also shows that a connection keeps its handle from one listing to the
  // next.
  EXPECT_EQ(OnlyHandle(service), h);
}

TEST_F(NmDialUpTest, ConnectionVanishingWithoutADisconnectedStateStillShowsOne) {
  // A wireguard tunnel without a device object of its own simply disappears.
  std::string other = mock().AddDevice("eth9", kDeviceTypeEthernet, "eth9", kDeviceActivated);
  std::string tunnel = mock().AddActive(mock().AddProfile("Tunnel", "wireguard"), "4", kAcActivated);
  ASSERT_EQ(mock().error(), "");
  NmDialUp service;
  HRASCONN h = OnlyHandle(service);
  EXPECT_EQ(Statuses(service, h, 1), std::vector<std::int32_t>{RASCS_Connected});

  // The device is there to fill the argument; it was never attached to the tunnel, so its state
  // says nothing about the tunnel's end.
  mock().RemoveActive(other, tunnel);
  ASSERT_EQ(mock().error(), "");
  std::uint32_t result = 1;
  // This overload of List() settles the service, so the removal has been applied before the states
  // are queried.
  EXPECT_TRUE(List(service, &result).empty());
  EXPECT_EQ(Statuses(service, h, 3), (std::vector<std::int32_t>{RASCS_Disconnected, kFailed}));
}

// Signals another client sends under NetworkManager's object paths, each of a kind the
// service acts on when NetworkManager sends it: an empty active list, a device falling to
// DISCONNECTED, the connection DEACTIVATED.
void SendSpoofedSignals(Control& control, const ModemCall& call, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    sd_bus_message* m = nullptr;
    // PropertiesChanged carries sa{sv}as: the interface, the changed properties and the names of
    // the invalidated ones. The appends below must follow that order.
    sd_bus_message_new_signal(control.bus(), &m, kManagerPath, "org.freedesktop.DBus.Properties",
                              "PropertiesChanged");
    sd_bus_message_append(m, "s", kManagerInterface);
    sd_bus_message_open_container(m, 'a', "{sv}");
    sd_bus_message_open_container(m, 'e', "sv");
    sd_bus_message_append(m, "s", "ActiveConnections");
    // A variant of type "ao" with a count of 0, which is an empty array of object paths.
    sd_bus_message_append(m, "v", "ao", 0);
    sd_bus_message_close_container(m);
    sd_bus_message_close_container(m);
    sd_bus_message_append(m, "as", 0);
    sd_bus_send(control.bus(), m, nullptr);
    // Sending doesn't take over the caller's reference, so each round has to drop its own.
    sd_bus_message_unref(m);
    // The arguments are the new state, the old state and the reason.
    sd_bus_emit_signal(control.bus(), call.device.c_str(), "org.freedesktop.NetworkManager.Device",
                       "StateChanged", "uuu", kDeviceDisconnected, kDeviceActivated, 0u);
    sd_bus_emit_signal(control.bus(), call.active.c_str(), "org.freedesktop.NetworkManager.Connection.Active",
                       "StateChanged", "uu", kAcDeactivated, 0u);
  }
  // Sent messages may still sit in this connection's queue. Flushing writes them out before the
  // function returns, which the caller needs so that they go ahead of its own change.
  sd_bus_flush(control.bus());
}

TEST_F(NmDialUpTest, SignalsFromAnotherClientNeverReachTheHandlers) {
  ModemCall call = ConnectedModemCall();
  ASSERT_EQ(mock().error(), "");
  NmDialUp service;
  HRASCONN h = OnlyHandle(service);
  ASSERT_NE(h, 0u);
  ASSERT_EQ(Statuses(service, h, 1), std::vector<std::int32_t>{RASCS_Connected});

  // One change of NetworkManager's own, to learn how many signals it takes.
  auto change = [&](const std::string& interface) {
    // Each call needs an interface name other than the current one; with the same name the wait
    // would end at once and nothing would be counted.
    const std::uint64_t before = service.SignalsDelivered();
    mock().SetIpInterface(call.device, interface);
    // An EXPECT because gtest's ASSERT macros return without a value, which a lambda returning a
    // count can't do.
    EXPECT_TRUE(
        PumpUntil(service, [&] { return service.IpInterfaces() == std::vector<std::string>{interface}; }));
    return service.SignalsDelivered() - before;
  };
  const std::uint64_t alone = change("wwan1");
  ASSERT_GT(alone, 0u);

  // The same change after 3 x 300 spoofed signals: they were sent first, so by the time
  // the change is seen every one that was delivered has been.
  Control spoofer;
  ASSERT_TRUE(spoofer.ok());
  SendSpoofedSignals(spoofer, call, 300);
  // Had the 900 spoofed signals been delivered to the handlers, the count would be alone + 900
  // instead of alone.
  EXPECT_EQ(change("wwan2"), alone);
  // An accepted DEACTIVATED or empty active list would have ended the call, so a lasting
  // RASCS_Connected and an unchanged handle show that neither took effect.
  EXPECT_EQ(Statuses(service, h, 2), (std::vector<std::int32_t>{RASCS_Connected, RASCS_Connected}));
  EXPECT_EQ(OnlyHandle(service), h);
}

}  // namespace
}  // namespace qtest
