#pragma once
// Test peers for the tray icon: a session bus of our own, and a "desktop" connection on it
// that plays the tray host's watcher, calls the item and counts the signals it sends.
// Nothing here touches the machine's real buses.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/sd_bus_util.h"
#include "platform/tray/status_notifier_tray.h"
#include "tests/platform/linux/bus_fixture.h"

namespace qtest {

// A dbus-daemon of the session type listening on XDG_RUNTIME_DIR/bus of a fresh runtime
// directory. The directory's name has a space and a '%' in it, so the address the item builds
// from it must be escaped to work. The constructor points the environment at the bus.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  bool Start();
  void Stop();
  const std::string& address() const { return address_; }
  const std::string& runtime_dir() const { return runtime_dir_.path(); }

 private:
  TempDir runtime_dir_;
  TempDir work_dir_;
  std::string address_;
  pid_t pid_ = -1;
};

class Desktop {
 public:
  struct Registration {
    std::string sender;   // the unique name that called RegisterStatusNotifierItem
    std::string service;  // what it registered
  };

  explicit Desktop(const std::string& address);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  bool ok() const { return bus_ != nullptr; }
  sd_bus* bus() const { return bus_; }

  // Exports a watcher that records registrations, and takes or gives up the watcher's name.
  bool BecomeWatcher();
  bool LeaveWatcher();
  const std::vector<Registration>& registrations() const { return registrations_; }

  // How many times the item (or its menu) sent signal `member`, and the last one sent.
  int SignalCount(const std::string& member) const;
  sd_bus_message* LastSignal(const std::string& member) const;
  std::string NameOwner(const std::string& name);

  // Runs the item's and the desktop's side of the bus, as a GUI loop would, until done()
  // holds or the limit passes.
  bool PumpUntil(platform::StatusNotifierTray& tray, const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));

  // Calls the item at its well-known name and pumps until the reply (or an error reply)
  // arrives; null when none came. `append` adds the arguments.
  platform::sdbus::MessagePtr CallItem(platform::StatusNotifierTray& tray, const char* interface,
                                       const char* member,
                                       const std::function<int(sd_bus_message*)>& append = {});
  // The same on the item's menu object.
  platform::sdbus::MessagePtr CallMenu(platform::StatusNotifierTray& tray, const char* member,
                                       const std::function<int(sd_bus_message*)>& append = {});
  // Properties.Get on the item; the reply is left at its variant.
  platform::sdbus::MessagePtr GetItemProperty(platform::StatusNotifierTray& tray, const char* property);
  // A round trip through the item: when it returns true, the bus has handled everything the
  // item sent before.
  bool PingItem(platform::StatusNotifierTray& tray);

 private:
  static int OnRegister(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnItemSignal(sd_bus_message* m, void* userdata, sd_bus_error* error);
  platform::sdbus::MessagePtr Call(platform::StatusNotifierTray& tray, const char* path,
                                   const char* interface, const char* member,
                                   const std::function<int(sd_bus_message*)>& append);

  sd_bus* bus_ = nullptr;
  sd_bus_slot* watcher_object_ = nullptr;
  sd_bus_slot* signal_match_ = nullptr;
  sd_bus_slot* menu_signal_match_ = nullptr;
  std::map<std::string, platform::sdbus::MessagePtr> last_signals_;
  std::vector<Registration> registrations_;
  std::map<std::string, int> signals_;
};

// A running private session bus with the desktop connected to it.
class TrayBusTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  Desktop& desktop() { return *desktop_; }

  PrivateSessionBus bus_;
  std::unique_ptr<Desktop> desktop_;
};

}  // namespace qtest
