#include "platform/tray/status_notifier_tray.h"

#include <unistd.h>

#include <utility>

#include "platform/tray/session_bus.h"
#include "platform/tray/status_notifier_names.h"

namespace platform {

namespace {

const char* const kWatcherOwnerRule =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'";

// RequestName's answers that leave the name with us.
constexpr std::uint32_t kNamePrimaryOwner = 1;
constexpr std::uint32_t kNameAlreadyOwner = 4;

}  // namespace

StatusNotifierTray::StatusNotifierTray(ArgbPixmap icon, std::string title, std::function<void()> on_activate,
                                       StatusNotifierTrayOptions options)
    : icon_(std::move(icon)),
      title_(std::move(title)),
      on_activate_(std::move(on_activate)),
      options_(std::move(options)),
      tooltip_(title_) {
  if (options_.connect_at_start) Start();
}

void StatusNotifierTray::Start() {
  if (started_) return;
  started_ = true;
  if (!Connect()) DropBus();
}

StatusNotifierTray::~StatusNotifierTray() {
  DropBus();
}

bool StatusNotifierTray::Connect() {
  // Only a bus that is already running is used; none is ever launched. The session bus is
  // the user's own: no per-method access checks.
  sd_bus* raw = session_bus::Open(options_.call_timeout_usec, /*trusted=*/true);
  if (raw == nullptr) return false;
  bus_.reset(raw);
  if (!ExportObject() || !ExportMenu()) return false;

  // The match goes out before the name request, whose answer starts the registration: a
  // watcher that appears in between is seen by one or the other.
  sd_bus_slot* slot = nullptr;
  if (sd_bus_add_match_async(raw, &slot, kWatcherOwnerRule, &StatusNotifierTray::OnWatcherOwnerChanged,
                             nullptr, this) < 0) {
    return false;
  }
  watcher_match_.reset(slot);
  // Registration waits for the name: the watcher must find the item at the name it is given.
  std::string name = sni::kItemNamePrefix + std::to_string(::getpid()) + "-1";
  if (sd_bus_request_name_async(raw, &slot, name.c_str(), 0, &StatusNotifierTray::OnNameReply, this) < 0) {
    return false;
  }
  name_request_.reset(slot);
  service_name_ = std::move(name);
  return true;
}

int StatusNotifierTray::OnNameReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<StatusNotifierTray*>(userdata);
  std::uint32_t result = 0;
  bool owned = !sd_bus_message_is_method_error(m, nullptr) && sd_bus_message_read(m, "u", &result) > 0 &&
               (result == kNamePrimaryOwner || result == kNameAlreadyOwner);
  if (!owned) {
    // Watchers also accept a unique name and then look for the item at its usual path.
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(self->bus_.get(), &unique) < 0) return 0;
    self->service_name_ = unique;
  }
  self->name_settled_ = true;
  self->RegisterWithWatcher();
  return 0;
}

void StatusNotifierTray::DropBus() {
  register_call_.reset();
  name_request_.reset();
  watcher_match_.reset();
  menu_slot_.reset();
  object_slot_.reset();
  bus_.reset();
  service_name_.clear();
  name_settled_ = false;
}

void StatusNotifierTray::RegisterWithWatcher() {
  // A newer watcher supersedes a registration still on its way to an older one.
  register_call_.reset();
  sd_bus_message* call = nullptr;
  if (sd_bus_message_new_method_call(bus_.get(), &call, sni::kWatcherName, sni::kWatcherPath,
                                     sni::kWatcherInterface, "RegisterStatusNotifierItem") < 0) {
    return;
  }
  // Without a tray the item stays unregistered: no watcher is started on its behalf.
  sd_bus_slot* slot = nullptr;
  if (sd_bus_message_set_auto_start(call, 0) >= 0 &&
      sd_bus_message_append(call, "s", service_name_.c_str()) >= 0 &&
      sd_bus_call_async(bus_.get(), &slot, call, &StatusNotifierTray::OnRegisterReply, this,
                        options_.call_timeout_usec) >= 0) {
    register_call_.reset(slot);
  }
  sd_bus_message_unref(call);
}

int StatusNotifierTray::OnWatcherOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  auto* self = static_cast<StatusNotifierTray*>(userdata);
  // Before the name is settled the name reply registers with whichever watcher is there.
  if (new_owner[0] != '\0' && self->name_settled_) self->RegisterWithWatcher();
  return 0;
}

int StatusNotifierTray::OnRegisterReply(sd_bus_message*, void*, sd_bus_error*) {
  // Success needs nothing more, and a failure (no watcher, a timeout) is retried only when
  // a watcher takes the name: nothing a user could act on, so nothing is reported.
  return 0;
}

void StatusNotifierTray::SetTooltip(const std::string& text, const std::string& description) {
  if (text == tooltip_ && description == tooltip_description_) return;
  tooltip_ = text;
  tooltip_description_ = description;
  if (!bus_) return;
  // A failure here means the connection is going; Process() finds that out.
  (void)sd_bus_emit_signal(bus_.get(), sni::kItemPath, sni::kItemInterface, "NewToolTip", nullptr);
}

int StatusNotifierTray::EventFd() const {
  return session_bus::Fd(bus_.get());
}

int StatusNotifierTray::EventMask() {
  return session_bus::Events(bus_.get());
}

std::uint64_t StatusNotifierTray::TimeoutUsec() {
  return session_bus::Timeout(bus_.get());
}

void StatusNotifierTray::Process() {
  // A session bus that went away means the desktop session is ending: the item ends too.
  if (bus_ && !session_bus::Process(bus_.get())) DropBus();
}

}  // namespace platform
