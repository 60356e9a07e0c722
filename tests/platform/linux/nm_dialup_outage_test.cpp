// NetworkManager hanging, dying and coming back, and the system bus itself missing or
// going away: nothing blocks beyond the call timeout, handles stop answering, and the
// service finds connections again once its peers return.
#include <poll.h>
#include <sys/ioctl.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "tests/platform/linux/nm_dialup_fixture.h"

namespace qtest {
namespace {

using namespace platform;
using namespace platform::nm;

NmDialUpOptions ShortTimeout() {
  NmDialUpOptions options;
  options.call_timeout_usec = 200'000;
  return options;
}

TEST_F(NmDialUpTest, HungThenKilledNetworkManagerThenBackAgain) {
  ConnectedModemCall();
  NmDialUp service(ShortTimeout());
  HRASCONN h = OnlyHandle(service);
  ASSERT_EQ(service.IpInterfaces(), std::vector<std::string>{"wwan0"});

  // Hung: the listing and the status come from what the signals left, with no call to
  // wait for; the hang-up, which needs NetworkManager, gives up after its timeout.
  nm_.Pause();
  std::uint32_t result = ERROR_DIALUP_SERVICE;
  const auto listed = List(service, &result);
  EXPECT_EQ(result, kRasSuccess);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].hrasconn, h);
  EXPECT_NE(service.HangUp(h), kRasSuccess);
  EXPECT_EQ(Statuses(service, h, 1), std::vector<std::int32_t>{RASCS_Connected});

  // Gone from the bus: the handle fails at once, without a disconnected state.
  nm_.Kill(SIGKILL);
  ASSERT_TRUE(PumpUntil(service, [&] { return service.IpInterfaces().empty(); }));
  EXPECT_EQ(Statuses(service, h, 1), std::vector<std::int32_t>{kFailed});
  EXPECT_TRUE(List(service, &result).empty());
  EXPECT_EQ(result, kRasSuccess);

  // Back: the new instance's connection is found, under a handle never used before.
  ASSERT_TRUE(nm_.Start());
  ConnectedModemCall();
  ASSERT_EQ(mock().error(), "");
  HRASCONN again = OnlyHandle(service);
  EXPECT_GT(again, h);
  EXPECT_EQ(Statuses(service, again, 1), std::vector<std::int32_t>{RASCS_Connected});
}

TEST_F(NmDialUpTest, ListingNeverWaitsForANetworkManagerThatDoesNotAnswer) {
  ConnectedModemCall();
  ASSERT_EQ(mock().error(), "");
  nm_.Pause();
  NmDialUp service(ShortTimeout());
  // Listed the way the monitor's ticks list, without waiting for anything in between.
  DialUpService& ticks = service;
  std::uint32_t result = 1;

  // Nothing has answered yet: the listing returns the empty start, the fetch still runs.
  EXPECT_TRUE(List(ticks, &result).empty());
  EXPECT_EQ(result, kRasSuccess);
  EXPECT_TRUE(service.ListingInFlight());

  // The fetch ran out of time: the next listing reports that and asks again.
  ASSERT_TRUE(Settle(service));
  EXPECT_TRUE(List(ticks, &result).empty());
  EXPECT_EQ(result, ERROR_DIALUP_SERVICE);
  EXPECT_TRUE(service.ListingInFlight());

  // Answering again: a later listing finds the call, which answers its state.
  nm_.Resume();
  std::vector<RASCONNA> entries;
  ASSERT_TRUE(PumpUntil(service, [&] {
    entries = List(ticks, &result);
    return result == kRasSuccess && !entries.empty();
  }));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_STREQ(entries[0].szEntryName, "Dial Modem");
  EXPECT_EQ(Statuses(service, entries[0].hrasconn, 1), std::vector<std::int32_t>{RASCS_Connected});
}

TEST_F(NmDialUpTest, ListingsWhileAnswersArriveGiveTheLastCompleteOne) {
  // Two calls; the second one's properties come a second after the first one's.
  std::string first = mock().AddActive(mock().AddProfile("First", "gsm"), "1", kAcActivated);
  std::string second = mock().AddActive(mock().AddProfile("Second", "pppoe"), "2", kAcActivated);
  mock().SlowGetAll(second, 1.0);
  ASSERT_EQ(mock().error(), "");
  NmDialUpOptions options;
  options.call_timeout_usec = 5'000'000;
  NmDialUp service(options);
  DialUpService& ticks = service;

  // Listed again at every wake-up until nothing is awaited: never the first call alone,
  // which would have the monitor watch it instead of the second.
  std::vector<std::string> seen;
  std::uint32_t result = 1;
  ASSERT_TRUE(PumpUntil(service, [&] {
    if (!service.ListingInFlight()) return true;
    std::string names;
    for (const auto& entry : List(ticks, &result)) names += std::string(entry.szEntryName) + ";";
    if (service.ListingInFlight() && (seen.empty() || seen.back() != names)) seen.push_back(names);
    return false;
  }));
  std::vector<std::string> names;
  for (const auto& entry : List(ticks, &result)) names.emplace_back(entry.szEntryName);
  EXPECT_EQ(result, kRasSuccess);
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(seen, std::vector<std::string>{""}) << "listings made while the answers came in";
}

// Bytes waiting on the service's bus socket, once at least `at_least` are (or 10 s passed).
std::size_t QueuedBytes(NmDialUp& service, std::size_t at_least) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    int bytes = 0;
    if (::ioctl(service.EventFd(), FIONREAD, &bytes) != 0) return 0;
    if (static_cast<std::size_t>(bytes) >= at_least || std::chrono::steady_clock::now() > deadline) {
      return static_cast<std::size_t>(bytes);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST_F(NmDialUpTest, AFloodOfSignalsIsHandledABatchAtATime) {
  std::string device = mock().AddDevice("flood0", kDeviceTypeEthernet, "eth7", kDeviceActivated);
  ASSERT_EQ(mock().error(), "");
  NmDialUp service;
  ASSERT_TRUE(Settle(service));

  // One signal alone, to learn its size on the socket.
  mock().FloodDeviceSignals(device, 1);
  const std::size_t one = QueuedBytes(service, 1);
  ASSERT_GT(one, 0u);
  std::uint64_t before = service.SignalsDelivered();
  ASSERT_TRUE(PumpUntil(service, [&] { return service.SignalsDelivered() == before + 1; }));

  // More than a batch waiting: one call handles one batch, and the rest still wakes the
  // loop through the descriptor.
  constexpr int kSignals = 2000;
  before = service.SignalsDelivered();
  mock().FloodDeviceSignals(device, kSignals);
  ASSERT_EQ(mock().error(), "");
  const std::size_t wanted = (NmDialUp::kProcessBatch + 32) * one;
  ASSERT_GE(QueuedBytes(service, wanted), wanted);
  service.Process();
  const std::uint64_t first = service.SignalsDelivered() - before;
  EXPECT_GT(first, 0u);
  EXPECT_LE(first, static_cast<std::uint64_t>(NmDialUp::kProcessBatch));
  pollfd ready{service.EventFd(), POLLIN, 0};
  EXPECT_EQ(::poll(&ready, 1, 0), 1);
  ASSERT_TRUE(PumpUntil(service, [&] { return service.SignalsDelivered() - before == kSignals; }));
}

TEST_F(NmDialUpTest, RestartedNetworkManagerIsFollowedFromItsSignals) {
  ConnectedModemCall();
  NmDialUp service(ShortTimeout());
  ASSERT_TRUE(
      PumpUntil(service, [&] { return service.IpInterfaces() == std::vector<std::string>{"wwan0"}; }));
  nm_.Kill(SIGKILL);
  ASSERT_TRUE(PumpUntil(service, [&] { return service.IpInterfaces().empty(); }));

  // Without any listing in between, the new instance's call is tracked from its signals.
  ASSERT_TRUE(nm_.Start());
  ModemCall call = StartModemCall();
  mock().SetIpInterface(call.device, "wwan1");
  ASSERT_EQ(mock().error(), "");
  ASSERT_TRUE(
      PumpUntil(service, [&] { return service.IpInterfaces() == std::vector<std::string>{"wwan1"}; }));
  HRASCONN h = OnlyHandle(service);
  EXPECT_EQ(Statuses(service, h, 1), std::vector<std::int32_t>{RASCS_OpenPort});
}

// No bus when the service starts; the fixture's daemon is started by the test itself.
class NmNoBusTest : public ::testing::Test {
 protected:
  PrivateBus bus_;
};

TEST_F(NmNoBusTest, NoBusMeansAnEmptyListThenTheBusIsFoundAndLostAgain) {
  NmDialUpOptions options = ShortTimeout();
  options.reopen_interval_usec = 0;
  NmDialUp service(options);
  EXPECT_EQ(service.EventFd(), -1);
  std::uint32_t result = 1;
  EXPECT_TRUE(List(service, &result).empty());
  EXPECT_EQ(result, kRasSuccess);

  ASSERT_TRUE(bus_.Start());
  MockService nm(bus_, "networkmanager", "org.freedesktop.NetworkManager");
  ASSERT_TRUE(nm.Start());
  Control control;
  NmMock mock(control);
  std::string profile = mock.AddProfile("Modem", "cdma");
  mock.AddActive(profile, "1", kAcActivated);
  ASSERT_EQ(mock.error(), "");
  HRASCONN h = OnlyHandle(service);
  EXPECT_GE(service.EventFd(), 0);

  // The bus daemon goes away under the service.
  nm.Kill(SIGKILL);
  bus_.Stop();
  ASSERT_TRUE(PumpUntil(service, [&] { return service.EventFd() < 0; }));
  EXPECT_EQ(Statuses(service, h, 1), std::vector<std::int32_t>{kFailed});
  EXPECT_TRUE(List(service, &result).empty());
  EXPECT_EQ(result, kRasSuccess);
}

TEST_F(NmNoBusTest, OpeningIsRetriedNoMoreOftenThanAllowed) {
  NmDialUpOptions options = ShortTimeout();
  options.reopen_interval_usec = 3'600'000'000ull;
  NmDialUp service(options);
  ASSERT_TRUE(bus_.Start());
  MockService nm(bus_, "networkmanager", "org.freedesktop.NetworkManager");
  ASSERT_TRUE(nm.Start());
  Control control;
  NmMock mock(control);
  mock.AddActive(mock.AddProfile("Modem", "gsm"), "1", kAcActivated);
  ASSERT_EQ(mock.error(), "");
  std::uint32_t result = 1;
  EXPECT_TRUE(List(service, &result).empty());
  EXPECT_EQ(result, kRasSuccess);
  EXPECT_EQ(service.EventFd(), -1);
}

}  // namespace
}  // namespace qtest
