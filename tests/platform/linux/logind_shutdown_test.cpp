// The power-off request against python-dbusmock's logind on a private bus.
#include "platform/linux/logind_shutdown.h"

#include <gtest/gtest.h>

#include "tests/platform/linux/bus_fixture.h"

namespace qtest {
namespace {

// The arguments of each PowerOff call the mock recorded.
std::vector<std::vector<int>> PowerOffCalls(Control& control) {
  std::vector<std::vector<int>> calls;
  sd_bus_message* reply = nullptr;
  if (sd_bus_call_method(control.bus(), "org.freedesktop.login1", "/org/freedesktop/login1",
                         "org.freedesktop.DBus.Mock", "GetMethodCalls", nullptr, &reply, "s",
                         "PowerOff") < 0) {
    return calls;
  }
  sd_bus_message_enter_container(reply, 'a', "(tav)");
  while (sd_bus_message_enter_container(reply, 'r', "tav") > 0) {
    std::uint64_t when = 0;
    sd_bus_message_read(reply, "t", &when);
    std::vector<int> args;
    sd_bus_message_enter_container(reply, 'a', "v");
    while (sd_bus_message_enter_container(reply, 'v', "b") > 0) {
      int value = -1;
      sd_bus_message_read(reply, "b", &value);
      args.push_back(value);
      sd_bus_message_exit_container(reply);
    }
    sd_bus_message_exit_container(reply);
    sd_bus_message_exit_container(reply);
    calls.push_back(args);
  }
  sd_bus_message_unref(reply);
  return calls;
}

TEST(LogindShutdown, AsksForPowerOffWithoutInteraction) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Start());
  MockService logind(bus, "logind", "org.freedesktop.login1");
  ASSERT_TRUE(logind.Start());
  platform::LogindShutdown shutdown;
  EXPECT_EQ(shutdown.RequestShutdown(), 0);
  Control control;
  EXPECT_EQ(PowerOffCalls(control), (std::vector<std::vector<int>>{{0}}));
}

TEST(LogindShutdown, MissingLogindOrBusIsReportedAsAFailure) {
  PrivateBus bus;
  platform::LogindShutdown shutdown(200'000);
  EXPECT_LT(shutdown.RequestShutdown(), 0) << "no bus at all";
  ASSERT_TRUE(bus.Start());
  EXPECT_LT(shutdown.RequestShutdown(), 0) << "bus without logind";
}

}  // namespace
}  // namespace qtest
