/*
 * Plays the server end of a session-bus conversation and drives both ends without extra threads.
 * The constructor connects, Serve exports the object and claims the name, and the static handlers
 * then run inside sd_bus_process, so calls are recorded and answered while the connection is being
 * pumped. The handlers reach their object through userdata and append to its vectors, which a
 * done() condition can inspect. Peer adapts a connection for PumpUntil, which repeats processing,
 * checking and polling.
 */
#include "tests/platform/notify/notification_server_double.h"

#include <poll.h>
#include <time.h>

#include <algorithm>

namespace qtest {

namespace {

// sd_bus_get_timeout reports absolute CLOCK_MONOTONIC microseconds, so PumpUntil needs its own
// time from the same clock in the same unit.
std::uint64_t NowUsec() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// Reads the hints dictionary, keeping the two hints the program sends.
int ReadHints(sd_bus_message* m, NotificationServerDouble::Received& r) {
  int k = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "{sv}");
  if (k < 0) return k;
  while ((k = sd_bus_message_enter_container(m, SD_BUS_TYPE_DICT_ENTRY, "sv")) > 0) {
    const char* key = nullptr;
    if ((k = sd_bus_message_read(m, "s", &key)) < 0) return k;
    const std::string name = key;
    if (name == "urgency") {
      std::uint8_t level = 0;
      if ((k = sd_bus_message_read(m, "v", "y", &level)) < 0) return k;
      r.urgency = level;
    } else if (name == "desktop-entry") {
      const char* entry = nullptr;
      if ((k = sd_bus_message_read(m, "v", "s", &entry)) < 0) return k;
      r.desktop_entry = entry;
    } else if ((k = sd_bus_message_skip(m, "v")) < 0) {
      return k;
    }
    // An entry can be left only when its value has been consumed, which is why other hints are
    // skipped rather than ignored.
    if ((k = sd_bus_message_exit_container(m)) < 0) return k;
  }
  if (k < 0) return k;
  return sd_bus_message_exit_container(m);
}

}  // namespace

NotificationServerDouble::NotificationServerDouble(const std::string& address) {
  sd_bus* raw = nullptr;
  if (sd_bus_new(&raw) < 0) return;
  if (sd_bus_set_address(raw, address.c_str()) < 0 || sd_bus_set_bus_client(raw, 1) < 0 ||
      sd_bus_set_trusted(raw, 1) < 0 || sd_bus_start(raw) < 0) {
    // bus_ stays null on this path, which Serve later reports as false.
    sd_bus_close_unref(raw);
    return;
  }
  bus_ = raw;
}

NotificationServerDouble::~NotificationServerDouble() {
  for (sd_bus_message* m : unanswered_) sd_bus_message_unref(m);
  sd_bus_slot_unref(object_);
  if (bus_ != nullptr) sd_bus_close_unref(bus_);
}

bool NotificationServerDouble::Serve() {
  // Static because sd-bus keeps a pointer to the table for as long as the object is registered.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &NotificationServerDouble::OnNotify,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("CloseNotification", "u", "", &NotificationServerDouble::OnClose,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("GetCapabilities", "", "as", &NotificationServerDouble::OnCapabilities,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_SIGNAL("ActionInvoked", "us", 0),
      SD_BUS_SIGNAL("NotificationClosed", "uu", 0),
      SD_BUS_VTABLE_END,
  };
  if (bus_ == nullptr) return false;
  // The object is exported before the name is claimed, so a client that sees the name appear finds
  // the methods in place. A retry after a failed name request reuses the first slot.
  if (object_ == nullptr && sd_bus_add_object_vtable(bus_, &object_, kPath, kInterface, vtable, this) < 0)
    return false;
  return sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) >= 0;
}

int NotificationServerDouble::OnNotify(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<NotificationServerDouble*>(userdata);
  Received r;
  const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  int k = sd_bus_message_read(m, "susss", &app, &r.replaces_id, &icon, &summary, &body);
  if (k < 0) return k;
  r.app_name = app;
  r.icon = icon;
  r.summary = summary;
  r.body = body;
  char** actions = nullptr;
  // The array and its strings are separate allocations that the caller owns, so both levels are
  // freed below.
  if ((k = sd_bus_message_read_strv(m, &actions)) < 0) return k;
  for (char** a = actions; a != nullptr && *a != nullptr; ++a) {
    r.actions.emplace_back(*a);
    free(*a);
  }
  free(actions);
  if ((k = ReadHints(m, r)) < 0) return k;
  if ((k = sd_bus_message_read(m, "i", &r.expire_ms)) < 0) return k;
  // The extra reference keeps the call alive after the handler returns, and returning 1 marks it
  // as handled, so sd-bus sends no error reply. The record keeps id 0 and no id is used up.
  if (self->hung_) {
    self->unanswered_.push_back(sd_bus_message_ref(m));
    self->notifications_.push_back(std::move(r));
    return 1;
  }
  // Ids count up from 41, so the first two answered calls get 41 and 42. A call with a replaces_id
  // gets a fresh id too.
  r.id = self->next_id_++;
  self->notifications_.push_back(r);
  return sd_bus_reply_method_return(m, "u", r.id);
}

int NotificationServerDouble::OnClose(sd_bus_message* m, void* userdata, sd_bus_error*) {
  std::uint32_t id = 0;
  int k = sd_bus_message_read(m, "u", &id);
  if (k < 0) return k;
  static_cast<NotificationServerDouble*>(userdata)->closed_.push_back(id);
  return sd_bus_message_get_expect_reply(m) ? sd_bus_reply_method_return(m, nullptr) : 1;
}

int NotificationServerDouble::OnCapabilities(sd_bus_message* m, void*, sd_bus_error*) {
  return sd_bus_reply_method_return(m, "as", 2, "actions", "body");
}

bool NotificationServerDouble::EmitActionInvoked(std::uint32_t id, const std::string& key) {
  return sd_bus_emit_signal(bus_, kPath, kInterface, "ActionInvoked", "us", id, key.c_str()) >= 0;
}

bool NotificationServerDouble::EmitClosed(std::uint32_t id, std::uint32_t reason) {
  return sd_bus_emit_signal(bus_, kPath, kInterface, "NotificationClosed", "uu", id, reason) >= 0;
}

PumpedBus Peer(sd_bus* bus) {
  return {[bus] { return sd_bus_get_fd(bus); }, [bus] { return sd_bus_get_events(bus); },
          [bus] {
            std::uint64_t usec = UINT64_MAX;
            return sd_bus_get_timeout(bus, &usec) < 0 ? UINT64_MAX : usec;
          },
          [bus] {
            while (sd_bus_process(bus, nullptr) > 0) {
            }
          }};
}

bool PumpUntil(const std::vector<PumpedBus>& sides, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
  const std::uint64_t deadline = NowUsec() + static_cast<std::uint64_t>(limit.count()) * 1000u;
  for (;;) {
    // Processing comes before the deadline check, so even a zero limit gives each side one turn.
    for (const PumpedBus& side : sides) side.process();
    if (done()) return true;
    const std::uint64_t now = NowUsec();
    if (now >= deadline) return false;
    std::uint64_t wake = deadline;
    std::vector<pollfd> fds;
    for (const PumpedBus& side : sides) {
      wake = std::min(wake, side.timeout());
      if (side.fd() >= 0) fds.push_back({side.fd(), static_cast<short>(side.events()), 0});
    }
    // Rounds up to whole milliseconds: 1500 us left gives 2499 / 1000 = 2 ms. Rounding down would
    // turn the last fraction into 0 and spin. The test for a past wake time keeps the unsigned
    // subtraction from wrapping.
    const int wait_ms = wake <= now ? 0 : static_cast<int>((wake - now + 999) / 1000);
    ::poll(fds.data(), fds.size(), wait_ms);
  }
}

}  // namespace qtest
