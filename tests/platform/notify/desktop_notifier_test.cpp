// Notifications as the desktop's notification server sees them, on a private session bus
// with a test double in the server's place: what a notification carries, its button, a
// missing server, a hung one, and the withdrawal of live buttons at the end.
#include "platform/notify/desktop_notifier.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/notify/notification_server_double.h"
#include "tests/platform/tray/session_bus_fixture.h"

namespace qtest {
namespace {

using platform::DesktopNotifier;
using platform::DesktopNotifierOptions;
using platform::Notification;

PumpedBus Client(DesktopNotifier& n) {
  return {[&n] { return n.EventFd(); }, [&n] { return n.EventMask(); }, [&n] { return n.TimeoutUsec(); },
          [&n] { n.Process(); }};
}

class NotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.Start());
    server_ = std::make_unique<NotificationServerDouble>(bus_.address());
    ASSERT_NE(server_->bus(), nullptr);
  }
  bool Pump(DesktopNotifier& n, const std::function<bool()>& done) {
    return PumpUntil({Client(n), Peer(server_->bus())}, done);
  }

  PrivateSessionBus bus_;
  std::unique_ptr<NotificationServerDouble> server_;
};

TEST_F(NotifierTest, NotificationsReachTheServerAsPosted) {
  ASSERT_TRUE(server_->Serve());
  DesktopNotifier notifier;
  struct Row {
    Notification posted;
    std::vector<std::string> actions;
    int urgency;
  };
  const Row rows[] = {
      {{"Connection lost", "The line went down.", "", {}, -1, false}, {}, 1},
      {{"Connection will end", "in 9 seconds.", "", {}, 10000, false}, {}, 1},
      {{"The computer will power off", "in 10 seconds.", "Cancel", [] {}, 11000, true},
       {"cancel", "Cancel"},
       2},
      // A label without a callback would be a button that does nothing: none is offered.
      {{"Plain", "body", "Cancel", {}, -1, false}, {}, 1},
  };
  for (const Row& row : rows) notifier.Post(row.posted);
  ASSERT_TRUE(Pump(notifier, [&] { return notifier.PendingCalls() == 0; }));
  ASSERT_EQ(server_->notifications().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].posted.summary);
    const auto& got = server_->notifications()[i];
    EXPECT_EQ(got.app_name, "Quorvane");
    EXPECT_EQ(got.icon, "quorvane");
    EXPECT_EQ(got.replaces_id, 0u);
    EXPECT_EQ(got.summary, rows[i].posted.summary);
    EXPECT_EQ(got.body, rows[i].posted.body);
    EXPECT_EQ(got.actions, rows[i].actions);
    EXPECT_EQ(got.urgency, rows[i].urgency);
    EXPECT_EQ(got.desktop_entry, "org.example.Quorvane");
    EXPECT_EQ(got.expire_ms, rows[i].posted.expireMs);
  }
  EXPECT_EQ(notifier.LiveActions(), 1u);
}

TEST_F(NotifierTest, TheButtonRunsOnceAndOnlyForItsOwnNotification) {
  ASSERT_TRUE(server_->Serve());
  DesktopNotifier notifier;
  int first = 0, second = 0;
  notifier.Post({"first", "", "Cancel", [&] { ++first; }, -1, true});
  notifier.Post({"second", "", "Cancel", [&] { ++second; }, -1, true});
  ASSERT_TRUE(Pump(notifier, [&] { return notifier.LiveActions() == 2; }));
  const std::uint32_t id1 = server_->notifications()[0].id;
  const std::uint32_t id2 = server_->notifications()[1].id;

  // Each row is a signal from the server; after it (and a round trip behind it) the counts
  // of presses must be as given.
  struct Signal {
    bool closed;
    std::uint32_t id;
    const char* key;
    int first, second;
    std::size_t live;
  };
  const Signal signals[] = {
      {false, 999, "cancel", 0, 0, 2},   // someone else's notification
      {false, id1, "default", 0, 0, 2},  // a click on the body, not on the button
      {false, id1, "cancel", 1, 0, 1},  {false, id1, "cancel", 1, 0, 1},  // pressed once only
      {true, id2, "", 1, 0, 0},  // closed by the user: its button is gone
      {false, id2, "cancel", 1, 0, 0},
  };
  for (const Signal& s : signals) {
    SCOPED_TRACE(std::to_string(s.id) + " " + s.key);
    ASSERT_TRUE(s.closed ? server_->EmitClosed(s.id, 2) : server_->EmitActionInvoked(s.id, s.key));
    // The marker notification is answered after the signal has been delivered to the client.
    const std::size_t before = server_->notifications().size();
    notifier.Post({"marker", "", "", {}, -1, false});
    ASSERT_TRUE(Pump(notifier, [&] {
      return server_->notifications().size() == before + 1 && notifier.PendingCalls() == 0;
    }));
    EXPECT_EQ(first, s.first);
    EXPECT_EQ(second, s.second);
    EXPECT_EQ(notifier.LiveActions(), s.live);
  }
}

TEST_F(NotifierTest, WithoutAServerNothingHappensAndALaterServerIsUsed) {
  DesktopNotifier notifier;
  ASSERT_GE(notifier.EventFd(), 0);
  notifier.Post({"nobody", "", "Cancel", [] {}, -1, true});
  ASSERT_TRUE(Pump(notifier, [&] { return notifier.PendingCalls() == 0; }));
  EXPECT_TRUE(notifier.ServerResponsive());
  EXPECT_EQ(notifier.LiveActions(), 0u);

  ASSERT_TRUE(server_->Serve());
  notifier.Post({"somebody", "", "", {}, -1, false});
  ASSERT_TRUE(Pump(notifier, [&] { return notifier.PendingCalls() == 0; }));
  ASSERT_EQ(server_->notifications().size(), 1u);
  EXPECT_EQ(server_->notifications()[0].summary, "somebody");
}

TEST_F(NotifierTest, AHungServerCostsOneTimeoutAndIsLeftAloneUntilReplaced) {
  ASSERT_TRUE(server_->Serve());
  server_->SetHung(true);
  DesktopNotifier notifier(DesktopNotifierOptions{.call_timeout_usec = 200'000});
  notifier.Post({"first", "", "", {}, -1, false});
  // Post returned without waiting: the call is still on its way, the server not yet suspect.
  EXPECT_EQ(notifier.PendingCalls(), 1u);
  EXPECT_TRUE(notifier.ServerResponsive());
  ASSERT_TRUE(Pump(notifier, [&] { return notifier.PendingCalls() == 0; }));
  EXPECT_FALSE(notifier.ServerResponsive());
  EXPECT_EQ(server_->notifications().size(), 1u);

  // Nothing more is sent to it.
  notifier.Post({"second", "", "", {}, -1, false});
  EXPECT_EQ(notifier.PendingCalls(), 0u);

  // Another server takes the name: it gets the notifications from then on.
  server_.reset();
  auto replacement = std::make_unique<NotificationServerDouble>(bus_.address());
  ASSERT_TRUE(replacement->Serve());
  ASSERT_TRUE(
      PumpUntil({Client(notifier), Peer(replacement->bus())}, [&] { return notifier.ServerResponsive(); }));
  notifier.Post({"third", "", "", {}, -1, false});
  ASSERT_TRUE(
      PumpUntil({Client(notifier), Peer(replacement->bus())}, [&] { return notifier.PendingCalls() == 0; }));
  ASSERT_EQ(replacement->notifications().size(), 1u);
  EXPECT_EQ(replacement->notifications()[0].summary, "third");
}

TEST_F(NotifierTest, TheEndWithdrawsOnlyNotificationsWithALiveButton) {
  ASSERT_TRUE(server_->Serve());
  auto notifier = std::make_unique<DesktopNotifier>();
  notifier->Post({"plain", "", "", {}, -1, false});
  notifier->Post({"with button", "", "Cancel", [] {}, -1, true});
  notifier->Post({"pressed", "", "Cancel", [] {}, -1, true});
  ASSERT_TRUE(Pump(*notifier, [&] { return notifier->LiveActions() == 2; }));
  ASSERT_TRUE(server_->EmitActionInvoked(server_->notifications()[2].id, "cancel"));
  ASSERT_TRUE(Pump(*notifier, [&] { return notifier->LiveActions() == 1; }));
  notifier.reset();
  ASSERT_TRUE(PumpUntil({Peer(server_->bus())}, [&] { return !server_->closed().empty(); }));
  EXPECT_EQ(server_->closed(), std::vector<std::uint32_t>{server_->notifications()[1].id});
}

TEST(NotifierWithoutBusTest, DisabledSessionBusMeansNoConnectionAtAll) {
  TempDir runtime("quorvane-notify-nobus");
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  DesktopNotifier notifier;
  EXPECT_EQ(notifier.EventFd(), -1);
  notifier.Post({"nobody", "", "Cancel", [] {}, -1, true});
  EXPECT_EQ(notifier.PendingCalls(), 0u);
  EXPECT_EQ(notifier.TimeoutUsec(), UINT64_MAX);
}

}  // namespace
}  // namespace qtest
