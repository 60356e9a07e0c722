// The item's life around the tray host and the bus: a watcher that comes later or is
// replaced, its usual name taken, the bus found through the runtime directory, and the bus going away.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/tray/argb_pixmap.h"
#include "platform/tray/status_notifier_names.h"
#include "platform/tray/status_notifier_tray.h"
#include "tests/platform/tray/session_bus_fixture.h"

namespace qtest {
namespace {

using platform::StatusNotifierTray;

const char* const kTinyXpm[] = {"1 1 1 1", "a c #102030", "a"};

StatusNotifierTray MakeTray() {
  return StatusNotifierTray(platform::ArgbPixmapFromXpm(kTinyXpm), "Quorvane", [] {});
}

TEST_F(TrayBusTest, RegistersWhenAWatcherAppearsLaterAndWithEachNewOne) {
  StatusNotifierTray tray = MakeTray();
  // After the round trip the first attempt has certainly failed at the bus, so what follows
  // is the item reacting to the watcher's arrival.
  ASSERT_TRUE(desktop().PingItem(tray));
  EXPECT_TRUE(desktop().registrations().empty());

  ASSERT_TRUE(desktop().BecomeWatcher());
  ASSERT_TRUE(desktop().PumpUntil(tray, [&] { return desktop().registrations().size() == 1; }));
  EXPECT_EQ(desktop().registrations()[0].service, tray.service_name());

  // A tray host that restarts comes back as a new watcher, which knows nothing of the item.
  ASSERT_TRUE(desktop().LeaveWatcher());
  ASSERT_TRUE(desktop().BecomeWatcher());
  ASSERT_TRUE(desktop().PumpUntil(tray, [&] { return desktop().registrations().size() == 2; }));
  EXPECT_EQ(desktop().registrations()[1].service, tray.service_name());
  ASSERT_TRUE(desktop().PingItem(tray));
  EXPECT_EQ(desktop().registrations().size(), 2u);
}

TEST_F(TrayBusTest, RegistersItsUniqueNameWhenItsUsualNameIsTaken) {
  // Another process with the same number in another PID namespace would hold the name; the
  // desktop stands in for it.
  const std::string usual = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
  ASSERT_GE(sd_bus_request_name(desktop().bus(), usual.c_str(), 0), 0);
  ASSERT_TRUE(desktop().BecomeWatcher());
  int activations = 0;
  StatusNotifierTray tray(platform::ArgbPixmapFromXpm(kTinyXpm), "Quorvane", [&] { ++activations; });
  ASSERT_TRUE(desktop().PumpUntil(tray, [&] { return !desktop().registrations().empty(); }));

  const Desktop::Registration& registration = desktop().registrations().front();
  EXPECT_EQ(registration.service, registration.sender);
  EXPECT_EQ(tray.service_name(), registration.sender);
  // The host reaches the item through the name it was given.
  platform::sdbus::MessagePtr reply =
      desktop().CallItem(tray, platform::sni::kItemInterface, "Activate",
                         [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 0, 0); });
  ASSERT_TRUE(reply);
  EXPECT_FALSE(sd_bus_message_is_method_error(reply.get(), nullptr));
  EXPECT_EQ(activations, 1);
}

TEST_F(TrayBusTest, FindsTheBusInTheRuntimeDirectoryWithoutTheAddressVariable) {
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_TRUE(desktop().BecomeWatcher());
  StatusNotifierTray tray = MakeTray();
  ASSERT_GE(tray.EventFd(), 0);
  ASSERT_TRUE(desktop().PumpUntil(tray, [&] { return !desktop().registrations().empty(); }));
  EXPECT_EQ(desktop().registrations()[0].service, tray.service_name());
}

TEST_F(TrayBusTest, BusGoingAwayLeavesAHarmlessItem) {
  StatusNotifierTray tray = MakeTray();
  ASSERT_TRUE(desktop().PingItem(tray));
  ASSERT_GE(tray.EventFd(), 0);

  bus_.Stop();
  ASSERT_TRUE(desktop().PumpUntil(tray, [&] { return tray.EventFd() < 0; }));
  tray.SetTooltip("00:00:01");
  tray.Process();
  EXPECT_EQ(tray.EventFd(), -1);
  EXPECT_EQ(tray.EventMask(), 0);
  EXPECT_EQ(tray.TimeoutUsec(), UINT64_MAX);
  EXPECT_EQ(tray.tooltip(), "00:00:01");
}

}  // namespace
}  // namespace qtest
