#pragma once
// The application title (the clock while a call is timed) as the tooltip of a tray icon,
// where the desktop has a tray; a click on the icon brings the window up. Without a tray
// or a session bus, nothing is shown and nothing fails.
#include <functional>
#include <string>

#include "app/bus_pump.h"
#include "platform/tray/status_notifier_tray.h"

namespace app {

class TrayIcon {
 public:
  explicit TrayIcon(std::function<void()> onActivate);
  void SetTitle(const std::string& title);

 private:
  platform::StatusNotifierTray tray_;
  BusPump pump_;
};

}  // namespace app
