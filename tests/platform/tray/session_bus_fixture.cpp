/*
 * Runs a D-Bus daemon of its own for tray tests and plays the desktop's side on it: the watcher
 * that items register with, and a client that calls the item and its menu. The tray and the
 * desktop share one thread, so a call to the item is sent asynchronously and PumpUntil then serves
 * both connections in turn until the answer is there. Signals and registrations are recorded by
 * callbacks during that pumping, so a test sees new ones only after it has pumped. The bus must be
 * started before a Desktop is made.
 */
#include "tests/platform/tray/session_bus_fixture.h"

#include <poll.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/tray/status_notifier_names.h"

namespace qtest {

namespace {

using platform::sdbus::MessagePtr;
namespace sni = platform::sni;

// The policy lets any user own any name and talk to anyone, so a test can take the watcher's name
// freely. The constructor puts the real address in place of @ADDRESS@.
const char* kSessionBusConfig =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>@ADDRESS@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";

// The monotonic clock is the one sd-bus uses for its absolute timeouts, so the two can be compared
// directly.
std::uint64_t NowUsec() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

// The two characters of the runtime directory's name that an address must escape.
std::string EscapeForAddress(const std::string& path) {
  // One pass over the input, so the '%' of an inserted "%20" is not escaped again: "tray%xdg"
  // becomes "tray%25xdg".
  std::string out;
  for (char c : path) {
    if (c == ' ') {
      out += "%20";
    } else if (c == '%') {
      out += "%25";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Prepares the configuration and the environment but starts nothing. The variables replace what
// the process had and stay set after destruction, so later sound or tray clients in this process
// see them too.
PrivateSessionBus::PrivateSessionBus() : runtime_dir_("quorvane tray%xdg"), work_dir_("quorvane-tray-bus") {
  address_ = "unix:path=" + EscapeForAddress(runtime_dir_.File("bus"));
  std::string config = kSessionBusConfig;
  // 9 is the length of the placeholder.
  config.replace(config.find("@ADDRESS@"), 9, address_);
  // The temporary stream closes at the end of this statement, so the file is complete before Start
  // hands it to the daemon.
  std::ofstream(work_dir_.File("bus.conf")) << config;
  ::setenv("XDG_RUNTIME_DIR", runtime_dir_.path().c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "disabled:", 1);
  // The daemon forks away from the process we start; as subreaper we get it back as our
  // child and can reap it after stopping it.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

PrivateSessionBus::~PrivateSessionBus() {
  Stop();
}

// Does nothing when the daemon is already running. After a Stop it can be called again and uses
// the same address.
bool PrivateSessionBus::Start() {
  if (pid_ > 0) return true;
  std::string out = work_dir_.File("dbus-daemon.out");
  int status = Run({"dbus-daemon", "--config-file=" + work_dir_.File("bus.conf"), "--fork",
                    "--print-address=1", "--print-pid=1"},
                   out);
  if (status != 0) return false;
  std::ifstream printed(out);
  std::string line;
  while (std::getline(printed, line)) {
    // The output holds the address and the process id; only a line made of digits alone is the id,
    // so their order does not matter.
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) pid_ = std::stoi(line);
  }
  return pid_ > 0;
}

void PrivateSessionBus::Stop() {
  if (pid_ <= 0) return;
  KillAndReap(pid_, SIGTERM);
  // Makes a second Stop harmless, as when TearDown is followed by the destructor, and lets Start
  // launch a new daemon.
  pid_ = -1;
}

Desktop::Desktop(const std::string& address) {
  sd_bus* raw = nullptr;
  if (sd_bus_new(&raw) < 0) return;
  // The order matters: address and client mode can only be set before the connection starts, and
  // matches need a started one. Any failure ends the chain and leaves bus_ null.
  if (sd_bus_set_address(raw, address.c_str()) < 0 || sd_bus_set_bus_client(raw, 1) < 0 ||
      sd_bus_set_trusted(raw, 1) < 0 || sd_bus_start(raw) < 0 ||
      sd_bus_add_match(raw, &signal_match_,
                       "type='signal',path='/StatusNotifierItem',"
                       "interface='org.kde.StatusNotifierItem'",
                       &Desktop::OnItemSignal, this) < 0 ||
      sd_bus_add_match(raw, &menu_signal_match_,
                       "type='signal',path='/MenuBar',interface='com.canonical.dbusmenu'",
                       &Desktop::OnItemSignal, this) < 0) {
    sd_bus_close_unref(raw);
    return;
  }
  bus_ = raw;
}

// Slots and kept messages refer to the connection, so they are let go before it is closed. The
// unref calls accept null, which covers a constructor that gave up early.
Desktop::~Desktop() {
  sd_bus_slot_unref(watcher_object_);
  sd_bus_slot_unref(signal_match_);
  sd_bus_slot_unref(menu_signal_match_);
  last_signals_.clear();
  if (bus_ != nullptr) sd_bus_close_unref(bus_);
}

bool Desktop::BecomeWatcher() {
  // Static because sd-bus keeps a pointer to the table for as long as the object is registered.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", &Desktop::OnRegister, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };
  // The object is added once and before the name is requested, so whoever sees the watcher appear
  // can call it at once. After LeaveWatcher it is still there, and only the name has to be taken
  // again.
  if (watcher_object_ == nullptr && sd_bus_add_object_vtable(bus_, &watcher_object_, sni::kWatcherPath,
                                                             sni::kWatcherInterface, vtable, this) < 0) {
    return false;
  }
  return sd_bus_request_name(bus_, sni::kWatcherName, 0) >= 0;
}

bool Desktop::LeaveWatcher() {
  return sd_bus_release_name(bus_, sni::kWatcherName) >= 0;
}

int Desktop::OnRegister(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char* service = nullptr;
  int r = sd_bus_message_read(m, "s", &service);
  // A negative return makes sd-bus answer the caller with an error.
  if (r < 0) return r;
  const char* sender = sd_bus_message_get_sender(m);
  static_cast<Desktop*>(userdata)->registrations_.push_back({sender != nullptr ? sender : "", service});
  return sd_bus_reply_method_return(m, nullptr);
}

// Serves both matches, so an item signal and a menu signal with the same member name share one
// count. The extra reference keeps the latest message readable after the callback; the one before
// it is released.
int Desktop::OnItemSignal(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char* member = sd_bus_message_get_member(m);
  auto* self = static_cast<Desktop*>(userdata);
  if (member != nullptr) {
    ++self->signals_[member];
    self->last_signals_[member].reset(sd_bus_message_ref(m));
  }
  return 0;
}

int Desktop::SignalCount(const std::string& member) const {
  auto found = signals_.find(member);
  return found == signals_.end() ? 0 : found->second;
}

// A blocking call is fine here because the daemon itself answers, not the tray. An unowned name
// gives an error reply and so an empty string.
std::string Desktop::NameOwner(const std::string& name) {
  const char* owner = nullptr;
  sd_bus_message* reply = nullptr;
  std::string result;
  if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetNameOwner", nullptr, &reply, "s", name.c_str()) >= 0 &&
      sd_bus_message_read(reply, "s", &owner) > 0) {
    // Copied now, since owner points into the reply that is released below.
    result = owner;
  }
  sd_bus_message_unref(reply);
  return result;
}

bool Desktop::PumpUntil(platform::StatusNotifierTray& tray, const std::function<bool()>& done,
                        std::chrono::milliseconds limit) {
  const std::uint64_t deadline = NowUsec() + static_cast<std::uint64_t>(limit.count()) * 1000u;
  for (;;) {
    tray.Process();
    // Each call handles at most one step, and messages already read into sd-bus's queue would not
    // wake poll, so the queue is drained before waiting.
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
    // Tested before the deadline, so work done in the last round still counts.
    if (done()) return true;
    const std::uint64_t now = NowUsec();
    if (now >= deadline) return false;

    // Both sides give absolute times; the earliest of them and the deadline ends the wait.
    std::uint64_t wake = std::min(deadline, tray.TimeoutUsec());
    std::uint64_t desktop_wake = UINT64_MAX;
    if (sd_bus_get_timeout(bus_, &desktop_wake) >= 0) wake = std::min(wake, desktop_wake);
    // The tray comes second so that it can be left out of the poll while it has no descriptor.
    pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                     {tray.EventFd(), static_cast<short>(tray.EventMask()), 0}};
    // Rounded up to whole milliseconds: 1500 microseconds wait 2 ms. Rounding down would turn the
    // last fraction into a wait of 0 and spin.
    const int wait_ms = wake <= now ? 0 : static_cast<int>((wake - now + 999) / 1000);
    ::poll(fds, tray.EventFd() >= 0 ? 2 : 1, wait_ms);
  }
}

sd_bus_message* Desktop::LastSignal(const std::string& member) const {
  auto found = last_signals_.find(member);
  if (found == last_signals_.end()) return nullptr;
  // Rewound so that each caller reads from the first argument. The map keeps ownership: the
  // pointer holds only until the next signal of that name is pumped.
  sd_bus_message_rewind(found->second.get(), 1);
  return found->second.get();
}

MessagePtr Desktop::CallItem(platform::StatusNotifierTray& tray, const char* interface, const char* member,
                             const std::function<int(sd_bus_message*)>& append) {
  return Call(tray, sni::kItemPath, interface, member, append);
}

MessagePtr Desktop::CallMenu(platform::StatusNotifierTray& tray, const char* member,
                             const std::function<int(sd_bus_message*)>& append) {
  return Call(tray, sni::kMenuPath, sni::kMenuInterface, member, append);
}

// Returns the answer, which may be a D-Bus error, or null when the call could not be built or sent
// or when pumping ran out of time. A blocking call would hang until its timeout, because the tray
// answers only when this thread runs its Process.
MessagePtr Desktop::Call(platform::StatusNotifierTray& tray, const char* path, const char* interface,
                         const char* member, const std::function<int(sd_bus_message*)>& append) {
  sd_bus_message* call = nullptr;
  if (sd_bus_message_new_method_call(bus_, &call, tray.service_name().c_str(), path, interface, member) < 0) {
    return nullptr;
  }
  MessagePtr owned_call(call);
  if (append && append(call) < 0) return nullptr;
  sd_bus_message* reply = nullptr;
  auto on_reply = [](sd_bus_message* m, void* userdata, sd_bus_error*) -> int {
    *static_cast<sd_bus_message**>(userdata) = sd_bus_message_ref(m);
    return 0;
  };
  sd_bus_slot* slot = nullptr;
  // The limit is 5 seconds in microseconds.
  if (sd_bus_call_async(bus_, &slot, call, on_reply, &reply, 5'000'000) < 0) return nullptr;
  PumpUntil(tray, [&] { return reply != nullptr; });
  // Dropping the slot cancels a callback still pending, which would otherwise write to the local
  // reply after this method has returned.
  sd_bus_slot_unref(slot);
  return MessagePtr(reply);
}

MessagePtr Desktop::GetItemProperty(platform::StatusNotifierTray& tray, const char* property) {
  MessagePtr reply = CallItem(tray, "org.freedesktop.DBus.Properties", "Get", [&](sd_bus_message* m) {
    return sd_bus_message_append(m, "ss", sni::kItemInterface, property);
  });
  // No answer and an error answer both become null here; a reply that is returned carries the
  // value inside a variant.
  if (!reply || sd_bus_message_is_method_error(reply.get(), nullptr)) return nullptr;
  return reply;
}

bool Desktop::PingItem(platform::StatusNotifierTray& tray) {
  // Until the item owns its name the call fails at the bus; a later attempt reaches it.
  const std::uint64_t deadline = NowUsec() + 10'000'000u;
  // The time is checked only between attempts, so the last one may run past the deadline. Each
  // attempt also pumps the tray, which lets it go on connecting.
  while (NowUsec() < deadline) {
    MessagePtr reply = CallItem(tray, "org.freedesktop.DBus.Peer", "Ping");
    if (reply && !sd_bus_message_is_method_error(reply.get(), nullptr)) return true;
  }
  return false;
}

void TrayBusTest::SetUp() {
  // A fatal assertion leaves SetUp at once, so no Desktop is made for a bus that did not start.
  ASSERT_TRUE(bus_.Start());
  desktop_ = std::make_unique<Desktop>(bus_.address());
  ASSERT_TRUE(desktop_->ok());
}

void TrayBusTest::TearDown() {
  // The desktop disconnects while its daemon is still running.
  desktop_.reset();
  bus_.Stop();
}

}  // namespace qtest
