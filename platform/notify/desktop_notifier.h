#pragma once
// Notifications through the desktop's notification server (org.freedesktop.Notifications)
// on the session bus, over sd-bus.
//
// Only a session bus that is already running is used: none is ever launched, and without
// one nothing is shown and nothing is printed. A server that is not running but can be
// started by the bus is started by it, as for any notifying program. Every call is sent
// asynchronously with a bounded timeout, so the GUI thread never waits on the server; a
// server that lets one call time out gets no further notifications until another process
// takes over its name, so a hung server costs one timeout in all.
//
// The owner of the GUI loop drives the bus as for the tray icon: watch EventFd() for
// EventMask(), wake at TimeoutUsec() and call Process(); read all three again after every
// call into this object. Action callbacks run inside Process().
#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/notifications.h"

namespace platform {

struct DesktopNotifierOptions {
  std::string app_name = "Quorvane";
  std::string icon = "quorvane";
  std::uint64_t call_timeout_usec = 1'000'000;
  // Off: the session bus is joined by Start() or the first Post(), whichever comes first.
  bool connect_at_start = true;
};

class DesktopNotifier final : public Notifier {
 public:
  explicit DesktopNotifier(DesktopNotifierOptions options = {});
  // Withdraws the notifications whose button could still be pressed: nobody would answer it.
  ~DesktopNotifier() override;
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void Post(Notification notification) override;
  // Joins the session bus, once; later calls do nothing.
  void Start();

  // False after a call to the server timed out, until a new server takes the name.
  bool ServerResponsive() const { return responsive_; }
  // Notifications that still carry a live button, by the server's id.
  std::size_t LiveActions() const { return actions_.size(); }
  // Notify calls still waiting for the server's answer.
  std::size_t PendingCalls() const { return pending_.size(); }

  int EventFd() const;
  int EventMask();
  std::uint64_t TimeoutUsec();
  void Process();

 private:
  struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
  };
  struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
  };
  using SlotPtr = std::unique_ptr<sd_bus_slot, SlotUnref>;
  // A Notify call on its way: the button's callback waits for the server's id.
  struct Pending {
    DesktopNotifier* self;
    std::function<void()> on_action;
  };

  bool Connect();
  void DropBus();
  bool started_ = false;
  static int OnNotifyReply(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnActionInvoked(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnClosed(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error* error);

  DesktopNotifierOptions options_;
  std::unique_ptr<sd_bus, BusUnref> bus_;
  SlotPtr action_match_;
  SlotPtr closed_match_;
  SlotPtr owner_match_;
  bool responsive_ = true;
  std::map<Pending*, std::unique_ptr<Pending>> pending_;
  std::map<std::uint32_t, std::function<void()>> actions_;
};

}  // namespace platform
