#include "platform/notify/desktop_notifier.h"

#include <utility>

#include "platform/tray/session_bus.h"

namespace platform {

namespace {

constexpr const char* kServer = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kActionKey = "cancel";
constexpr const char* kDesktopEntry = "org.example.Quorvane";

constexpr const char* kActionRule =
    "type='signal',path='/org/freedesktop/Notifications',interface='org.freedesktop.Notifications',"
    "member='ActionInvoked'";
constexpr const char* kClosedRule =
    "type='signal',path='/org/freedesktop/Notifications',interface='org.freedesktop.Notifications',"
    "member='NotificationClosed'";
constexpr const char* kOwnerRule =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.freedesktop.Notifications'";

// The urgency hint's levels.
constexpr std::uint8_t kNormal = 1;
constexpr std::uint8_t kCritical = 2;

}  // namespace

DesktopNotifier::DesktopNotifier(DesktopNotifierOptions options) : options_(std::move(options)) {
  if (options_.connect_at_start) Start();
}

void DesktopNotifier::Start() {
  if (started_) return;
  started_ = true;
  if (!Connect()) DropBus();
}

DesktopNotifier::~DesktopNotifier() {
  // Live buttons exist only on a connection that is up and a server that answered, so the
  // flush below has a running connection to write to and does not wait on the server.
  if (bus_ && responsive_ && !actions_.empty()) {
    for (const auto& [id, action] : actions_) {
      sd_bus_message* call = nullptr;
      if (sd_bus_message_new_method_call(bus_.get(), &call, kServer, kPath, kInterface, "CloseNotification") <
          0)
        continue;
      // Nothing waits for the answer, and a server that has gone is not started again for this.
      if (sd_bus_message_set_expect_reply(call, 0) >= 0 && sd_bus_message_set_auto_start(call, 0) >= 0 &&
          sd_bus_message_append(call, "u", id) >= 0) {
        (void)sd_bus_send(bus_.get(), call, nullptr);
      }
      sd_bus_message_unref(call);
    }
    // Written to the bus's socket, which the bus daemon reads whatever the server does.
    (void)sd_bus_flush(bus_.get());
  }
  DropBus();
}

bool DesktopNotifier::Connect() {
  sd_bus* raw = session_bus::Open(options_.call_timeout_usec, /*trusted=*/false);
  if (raw == nullptr) return false;
  bus_.reset(raw);
  sd_bus_slot* slot = nullptr;
  if (sd_bus_add_match_async(raw, &slot, kActionRule, &DesktopNotifier::OnActionInvoked, nullptr, this) < 0)
    return false;
  action_match_.reset(slot);
  if (sd_bus_add_match_async(raw, &slot, kClosedRule, &DesktopNotifier::OnClosed, nullptr, this) < 0)
    return false;
  closed_match_.reset(slot);
  if (sd_bus_add_match_async(raw, &slot, kOwnerRule, &DesktopNotifier::OnOwnerChanged, nullptr, this) < 0)
    return false;
  owner_match_.reset(slot);
  return true;
}

void DesktopNotifier::DropBus() {
  owner_match_.reset();
  closed_match_.reset();
  action_match_.reset();
  // The floating reply slots go with the bus, without their callbacks being run.
  bus_.reset();
  pending_.clear();
  actions_.clear();
}

void DesktopNotifier::Post(Notification n) {
  Start();
  if (!bus_ || !responsive_) return;
  sd_bus_message* call = nullptr;
  if (sd_bus_message_new_method_call(bus_.get(), &call, kServer, kPath, kInterface, "Notify") < 0) return;
  const bool with_action = !n.actionLabel.empty() && n.onAction;
  int r = sd_bus_message_append(call, "susss", options_.app_name.c_str(), 0u, options_.icon.c_str(),
                                n.summary.c_str(), n.body.c_str());
  if (r >= 0) {
    r = with_action ? sd_bus_message_append(call, "as", 2, kActionKey, n.actionLabel.c_str())
                    : sd_bus_message_append(call, "as", 0);
  }
  if (r >= 0) {
    r = sd_bus_message_append(call, "a{sv}", 2, "urgency", "y", n.urgent ? kCritical : kNormal,
                              "desktop-entry", "s", kDesktopEntry);
  }
  if (r >= 0) r = sd_bus_message_append(call, "i", n.expireMs);
  if (r >= 0) {
    auto pending = std::make_unique<Pending>();
    pending->self = this;
    if (with_action) pending->on_action = std::move(n.onAction);
    // The call's slot floats: the bus frees it after the reply or the timeout.
    if (sd_bus_call_async(bus_.get(), nullptr, call, &DesktopNotifier::OnNotifyReply, pending.get(),
                          options_.call_timeout_usec) >= 0) {
      Pending* key = pending.get();
      pending_.emplace(key, std::move(pending));
    }
  }
  sd_bus_message_unref(call);
}

int DesktopNotifier::OnNotifyReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* pending = static_cast<Pending*>(userdata);
  DesktopNotifier* self = pending->self;
  // Out of the list, and freed when this callback returns.
  auto node = self->pending_.extract(pending);
  if (sd_bus_message_is_method_error(m, nullptr)) {
    // No server at all is the usual case without a desktop and needs nothing. A server that
    // did not answer in time is left alone from now on.
    if (sd_bus_message_is_method_error(m, SD_BUS_ERROR_NO_REPLY) ||
        sd_bus_message_is_method_error(m, SD_BUS_ERROR_TIMEOUT)) {
      self->responsive_ = false;
    }
  } else {
    std::uint32_t id = 0;
    if (sd_bus_message_read(m, "u", &id) > 0 && pending->on_action)
      self->actions_[id] = std::move(pending->on_action);
  }
  return 0;
}

int DesktopNotifier::OnActionInvoked(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<DesktopNotifier*>(userdata);
  std::uint32_t id = 0;
  const char* key = nullptr;
  if (sd_bus_message_read(m, "us", &id, &key) <= 0) return 0;
  auto found = self->actions_.find(id);
  if (found == self->actions_.end() || std::string(key) != kActionKey) return 0;
  // A button is pressed once; the server closes the notification after it.
  std::function<void()> action = std::move(found->second);
  self->actions_.erase(found);
  action();
  return 0;
}

int DesktopNotifier::OnClosed(sd_bus_message* m, void* userdata, sd_bus_error*) {
  std::uint32_t id = 0;
  if (sd_bus_message_read(m, "u", &id) > 0) static_cast<DesktopNotifier*>(userdata)->actions_.erase(id);
  return 0;
}

int DesktopNotifier::OnOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  auto* self = static_cast<DesktopNotifier*>(userdata);
  // The ids were the old server's; a new one starts afresh, and is trusted again.
  self->actions_.clear();
  if (new_owner[0] != '\0') self->responsive_ = true;
  return 0;
}

int DesktopNotifier::EventFd() const {
  return session_bus::Fd(bus_.get());
}

int DesktopNotifier::EventMask() {
  return session_bus::Events(bus_.get());
}

std::uint64_t DesktopNotifier::TimeoutUsec() {
  return session_bus::Timeout(bus_.get());
}

void DesktopNotifier::Process() {
  if (bus_ && !session_bus::Process(bus_.get())) DropBus();
}

}  // namespace platform
