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
  // The reply has type a(tav): a timestamp and the variant-wrapped arguments for each recorded
  // call. The containers below are entered and left in exactly that nesting.
  if (sd_bus_call_method(control.bus(), "org.freedesktop.login1", "/org/freedesktop/login1",
                         "org.freedesktop.DBus.Mock", "GetMethodCalls", nullptr, &reply, "s",
                         "PowerOff") < 0) {
    // A failed call gives an empty list and leaves no reply to release, so the comparisons with
    // {{1}} simply fail.
    return calls;
  }
  sd_bus_message_enter_container(reply, 'a', "(tav)");
  while (sd_bus_message_enter_container(reply, 'r', "tav") > 0) {
    // The value isn't used, but reading it moves the cursor on to the argument array.
    std::uint64_t when = 0;
    sd_bus_message_read(reply, "t", &when);
    std::vector<int> args;
    sd_bus_message_enter_container(reply, 'a', "v");
    while (sd_bus_message_enter_container(reply, 'v', "b") > 0) {
      // sd-bus stores a boolean through an int pointer, so true arrives as 1 and a C++ bool here
      // would be overrun.
      int value = -1;
      sd_bus_message_read(reply, "b", &value);
      args.push_back(value);
      sd_bus_message_exit_container(reply);
    }
    // Leaves the argument array, then the struct; the outer loop can enter the next call only from
    // the level of the outer array.
    sd_bus_message_exit_container(reply);
    sd_bus_message_exit_container(reply);
    calls.push_back(args);
  }
  sd_bus_message_unref(reply);
  return calls;
}

// Makes the mock's PowerOff fail the way a polkit refusal does.
bool RefusePowerOff(Control& control) {
  // Must run once the mock owns its name and before the request under test, since it replaces the
  // PowerOff the template set up.
  return sd_bus_call_method(control.bus(), "org.freedesktop.login1", "/org/freedesktop/login1",
                            "org.freedesktop.DBus.Mock", "AddMethod", nullptr, nullptr, "sssss",
                            "org.freedesktop.login1.Manager", "PowerOff", "b", "",
                            "raise dbus.exceptions.DBusException('Interactive authentication required.', "
                            "name='org.freedesktop.DBus.Error.InteractiveAuthorizationRequired')") >= 0;
}

TEST(LogindShutdown, AsksForPowerOffAllowingAPasswordPrompt) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Start());
  MockService logind(bus, "logind", "org.freedesktop.login1");
  ASSERT_TRUE(logind.Start());
  platform::LogindShutdown shutdown;
  const platform::ShutdownResult result = shutdown.RequestShutdown();
  EXPECT_TRUE(result.accepted());
  EXPECT_EQ(result.reason, "");
  Control control;
  // One call whose single argument is true, logind's interactive flag, which lets polkit ask for a
  // password.
  EXPECT_EQ(PowerOffCalls(control), (std::vector<std::vector<int>>{{1}}));
}

TEST(LogindShutdown, ARefusalComesBackWithLogindsReason) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Start());
  MockService logind(bus, "logind", "org.freedesktop.login1");
  ASSERT_TRUE(logind.Start());
  Control control;
  ASSERT_TRUE(RefusePowerOff(control));
  platform::LogindShutdown shutdown;
  const platform::ShutdownResult result = shutdown.RequestShutdown();
  EXPECT_FALSE(result.accepted());
  EXPECT_LT(result.error, 0);
  EXPECT_EQ(result.reason,
            "logind: Interactive authentication required. "
            "(org.freedesktop.DBus.Error.InteractiveAuthorizationRequired)");
  // The refused call is still on record, and the single entry shows it wasn't repeated.
  EXPECT_EQ(PowerOffCalls(control), (std::vector<std::vector<int>>{{1}}));
}

TEST(LogindShutdown, MissingLogindOrBusIsReportedAsAFailure) {
  // The address is set from here on, but no daemon listens there until Start(), so the first
  // request meets a missing bus.
  PrivateBus bus;
  platform::LogindShutdown shutdown(200'000);
  platform::ShutdownResult result = shutdown.RequestShutdown();
  EXPECT_LT(result.error, 0) << "no bus at all";
  EXPECT_NE(result.reason.find("system bus"), std::string::npos) << result.reason;
  ASSERT_TRUE(bus.Start());
  // The same object asks again, so the earlier failure must not stick: the reason now has to name
  // logind instead of the bus.
  result = shutdown.RequestShutdown();
  EXPECT_LT(result.error, 0) << "bus without logind";
  EXPECT_NE(result.reason.find("org.freedesktop.login1"), std::string::npos) << result.reason;
}

}  // namespace
}  // namespace qtest
