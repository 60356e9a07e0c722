#pragma once
// A private bus with the NetworkManager mock on it, and the monitor's side of the dial-up
// protocol (listing with the 603 retry, status queries) as small helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dialup.h"
#include "platform/linux/nm_dialup.h"
#include "platform/linux/nm_state_map.h"
#include "tests/platform/linux/bus_fixture.h"
#include "tests/platform/linux/nm_mock.h"

namespace qtest {

inline constexpr std::int32_t kFailed = -1;  // a status query that returned non-zero

struct ModemCall {
  std::string device;
  std::string active;
};

class NmDialUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.Start());
    ASSERT_TRUE(nm_.Start());
    control_ = std::make_unique<Control>();
    ASSERT_TRUE(control_->ok());
    mock_ = std::make_unique<NmMock>(*control_);
  }

  NmMock& mock() { return *mock_; }

  // A gsm call on a modem, just created: the connection activating, the device not yet.
  ModemCall StartModemCall(const std::string& id = "Dial Modem") {
    ModemCall call;
    call.device = mock().AddDevice("modem0", kDeviceTypeModem, "ttyUSB0", platform::nm::kDeviceDisconnected);
    std::string profile = mock().AddProfile(id, "gsm");
    call.active = mock().AddActive(profile, "1", platform::nm::kAcActivating);
    mock().SetActiveDevices(call.active, {call.device});
    return call;
  }

  // A gsm call that is already up on interface wwan0.
  ModemCall ConnectedModemCall() {
    ModemCall call = StartModemCall();
    mock().SetDeviceState(call.device, platform::nm::kDeviceActivated);
    mock().SetIpInterface(call.device, "wwan0");
    mock().SetActiveState(call.active, platform::nm::kAcActivated);
    return call;
  }

  PrivateBus bus_;
  MockService nm_{bus_, "networkmanager", "org.freedesktop.NetworkManager"};
  std::unique_ptr<Control> control_;
  std::unique_ptr<NmMock> mock_;
};

// The monitor's listing: one 412-byte entry, and once more with the size asked for.
inline std::vector<platform::RASCONNA> List(platform::DialUpService& service, std::uint32_t* result) {
  std::vector<platform::RASCONNA> block(1);
  block[0].dwSize = sizeof(platform::RASCONNA);
  std::uint32_t cb = sizeof(platform::RASCONNA);
  std::uint32_t count = 0;
  *result = service.EnumConnections(block.data(), &cb, &count);
  if (*result == platform::ERROR_BUFFER_TOO_SMALL) {
    block.resize(cb / sizeof(platform::RASCONNA));
    *result = service.EnumConnections(block.data(), &cb, &count);
  }
  block.resize(*result == platform::kRasSuccess ? count : 0);
  return block;
}

// Listings answer from the last complete answer and fetch a new one in the background;
// these wait until the service has none in flight, as a tick 1.5 s later would find it.
inline bool Settle(platform::NmDialUp& service) {
  return PumpUntil(service, [&] { return !service.ListingInFlight(); });
}

inline std::vector<platform::RASCONNA> List(platform::NmDialUp& service, std::uint32_t* result) {
  EXPECT_TRUE(Settle(service));
  List(static_cast<platform::DialUpService&>(service), result);
  EXPECT_TRUE(Settle(service));
  return List(static_cast<platform::DialUpService&>(service), result);
}

// The handle of the only listed connection, or 0; a NetworkManager service is settled
// first.
template <typename Service>
platform::HRASCONN OnlyHandle(Service& service) {
  std::uint32_t result = 0;
  auto entries = List(service, &result);
  EXPECT_EQ(result, platform::kRasSuccess);
  EXPECT_EQ(entries.size(), 1u);
  return entries.size() == 1 ? entries[0].hrasconn : 0;
}

// n status queries in a row; a failed one ends the list as kFailed.
inline std::vector<std::int32_t> Statuses(platform::DialUpService& service, platform::HRASCONN conn, int n) {
  std::vector<std::int32_t> seen;
  for (int i = 0; i < n; ++i) {
    platform::RASCONNSTATUSA status{};
    status.dwSize = sizeof status;
    if (service.GetConnectStatus(conn, &status) != platform::kRasSuccess) {
      seen.push_back(kFailed);
      break;
    }
    seen.push_back(status.rasconnstate);
  }
  return seen;
}

}  // namespace qtest
