#pragma once
// A tray icon over the StatusNotifierItem protocol on the session bus (sd-bus).
//
// The item shows the application's icon with a tooltip (a title and a description), and a
// click on it (Activate) calls back. Its menu is exported over com.canonical.dbusmenu: the
// owner gives the items with SetMenu, hears of a chosen item through on_menu_item and of a
// menu about to open through on_menu_opening (the moment to bring the items up to date). Without a session
// bus there is nothing to do and nothing is reported; without a tray host (no org.kde.StatusNotifierWatcher)
// the item waits on the bus and registers as soon as a watcher appears, and again whenever a new one takes
// over. No session bus is ever started, and nothing here waits for a reply: every call is sent asynchronously
// with a short timeout, so the GUI thread never blocks on the bus.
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
#include <vector>

#include "platform/tray/argb_pixmap.h"

namespace platform {

struct StatusNotifierTrayOptions {
  std::string id = "quorvane";         // the Id property: stable, for hosts that remember items
  std::string icon_name = "quorvane";  // the theme icon hosts prefer over the pixmap
  std::uint64_t call_timeout_usec = 500'000;
  // Off: the session bus is joined by Start().
  bool connect_at_start = true;
};

// One entry of the tray menu. Labels mark their access key with '_'.
struct TrayMenuItem {
  int id = 0;  // above 0; 0 is the menu itself
  std::string label;
  bool separator = false;
  bool enabled = true;
  bool checkable = false;  // shows a check mark when checked
  bool checked = false;
  bool operator==(const TrayMenuItem&) const = default;
};

class StatusNotifierTray {
 public:
  // The tooltip starts as the title. onActivate runs inside Process(), on the caller's thread.
  StatusNotifierTray(ArgbPixmap icon, std::string title, std::function<void()> on_activate,
                     StatusNotifierTrayOptions options = {});
  ~StatusNotifierTray();
  StatusNotifierTray(const StatusNotifierTray&) = delete;
  StatusNotifierTray& operator=(const StatusNotifierTray&) = delete;

  // Joins the session bus and shows the item, once; later calls do nothing.
  void Start();

  // Shows text as the tooltip's title, with a description under it, and tells the host
  // (NewToolTip). The same texts again send nothing.
  void SetTooltip(const std::string& text, const std::string& description = "");
  const std::string& tooltip() const { return tooltip_; }
  const std::string& tooltip_description() const { return tooltip_description_; }

  // The menu's items, in order. Changed labels, ids or separators make a new layout
  // (LayoutUpdated); changed marks or enabled states are sent as property updates
  // (ItemsPropertiesUpdated). The same items again send nothing.
  void SetMenu(std::vector<TrayMenuItem> items);
  const std::vector<TrayMenuItem>& menu() const { return menu_; }
  std::uint32_t menu_revision() const { return menu_revision_; }
  // Both run inside Process(), after the host's call has been answered (on_menu_opening
  // before: its changes go into the answer).
  std::function<void(int id)> on_menu_item;
  std::function<void()> on_menu_opening;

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
  bool started_ = false;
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

  // The exported menu (dbus_menu_object.cpp).
  bool ExportMenu();
  static const sd_bus_vtable* MenuVtable();
  const TrayMenuItem* FindItem(int id) const;
  int AppendItem(sd_bus_message* reply, const TrayMenuItem& item,
                 const std::vector<std::string>& names) const;
  int AppendLayout(sd_bus_message* reply, int parent, int depth, const std::vector<std::string>& names) const;
  void EmitPropertyUpdates(const std::vector<TrayMenuItem>& changed);
  static int GetMenuProperty(sd_bus* bus, const char* path, const char* interface, const char* property,
                             sd_bus_message* reply, void* userdata, sd_bus_error* error);
  static int OnGetLayout(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnGetGroupProperties(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnGetItemProperty(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnEvent(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnEventGroup(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnAboutToShow(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnAboutToShowGroup(sd_bus_message* m, void* userdata, sd_bus_error* error);
  // A click on an enabled item, for on_menu_item once the reply has gone.
  bool Clickable(int id) const;

  ArgbPixmap icon_;
  std::string title_;
  std::function<void()> on_activate_;
  StatusNotifierTrayOptions options_;
  std::string tooltip_;
  std::string tooltip_description_;
  std::vector<TrayMenuItem> menu_;
  std::uint32_t menu_revision_ = 1;
  std::string service_name_;
  bool name_settled_ = false;  // the name request has been answered; registering may start

  BusPtr bus_;
  SlotPtr object_slot_;
  SlotPtr menu_slot_;
  SlotPtr watcher_match_;
  SlotPtr name_request_;
  SlotPtr register_call_;  // the registration in flight, if any
};

}  // namespace platform
