#pragma once
// A tray icon over the StatusNotifierItem protocol on the session bus (sd-bus).
//
// The item shows the application's icon with the application title as its tooltip, and a
// click on it (Activate) calls back. Without a session bus there is nothing to do and nothing
// is reported; without a tray host (no org.kde.StatusNotifierWatcher) the item waits on the
// bus and registers as soon as a watcher appears, and again whenever a new one takes over.
// No session bus is ever started, and nothing here waits for a reply: every call is sent
// asynchronously with a short timeout, so the GUI thread never blocks on the bus.
//
// The owner of the GUI loop drives the bus: watch EventFd() for EventMask(), wake at
// TimeoutUsec() and call Process() then. The descriptor is -1 without a bus (and becomes -1
// for good if the bus goes away); the mask and timeout may change after any call into this
// object (SetTooltip queues a signal), so read all three again after each call.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/tray/argb_pixmap.h"

namespace platform {

struct StatusNotifierTrayOptions {
  std::string id = "quorvane";         // the Id property: stable, for hosts that remember items
  std::string icon_name = "quorvane";  // the theme icon hosts prefer over the pixmap
  std::uint64_t call_timeout_usec = 500'000;
};

class StatusNotifierTray {
 public:
  // The tooltip starts as the title. onActivate runs inside Process(), on the caller's thread.
  StatusNotifierTray(ArgbPixmap icon, std::string title, std::function<void()> on_activate,
                     StatusNotifierTrayOptions options = {});
  ~StatusNotifierTray();
  StatusNotifierTray(const StatusNotifierTray&) = delete;
  StatusNotifierTray& operator=(const StatusNotifierTray&) = delete;

  // Shows text as the tooltip's title and tells the host (NewToolTip). The same text again
  // sends nothing.
  void SetTooltip(const std::string& text);
  const std::string& tooltip() const { return tooltip_; }

  // The name the item registers under: org.kde.StatusNotifierItem-<pid>-1, or its unique
  // connection name when another process (in another PID namespace) holds that one. Empty
  // without a bus.
  const std::string& service_name() const { return service_name_; }

  // Joining the GUI loop.
  int EventFd() const;
  int EventMask();              // POLLIN / POLLOUT as sd_bus_get_events gives them
  std::uint64_t TimeoutUsec();  // absolute CLOCK_MONOTONIC microseconds, or UINT64_MAX
  void Process();               // handles everything that is pending, never blocks

 private:
  struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
  };
  struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
  };
  using BusPtr = std::unique_ptr<sd_bus, BusUnref>;
  using SlotPtr = std::unique_ptr<sd_bus_slot, SlotUnref>;

  // Bus lifetime and watcher registration (status_notifier_tray.cpp).
  bool Connect();
  void DropBus();
  void RegisterWithWatcher();
  static int OnNameReply(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnWatcherOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnRegisterReply(sd_bus_message* m, void* userdata, sd_bus_error* error);

  // The exported object (status_notifier_item_object.cpp).
  bool ExportObject();
  static const sd_bus_vtable* Vtable();
  static int GetProperty(sd_bus* bus, const char* path, const char* interface, const char* property,
                         sd_bus_message* reply, void* userdata, sd_bus_error* error);
  static int OnActivate(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnIgnoredClick(sd_bus_message* m, void* userdata, sd_bus_error* error);

  ArgbPixmap icon_;
  std::string title_;
  std::function<void()> on_activate_;
  StatusNotifierTrayOptions options_;
  std::string tooltip_;
  std::string service_name_;
  bool name_settled_ = false;  // the name request has been answered; registering may start

  BusPtr bus_;
  SlotPtr object_slot_;
  SlotPtr watcher_match_;
  SlotPtr name_request_;
  SlotPtr register_call_;  // the registration in flight, if any
};

}  // namespace platform
