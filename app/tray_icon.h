#pragma once
// The tray icon, where the desktop has a tray: its tooltip and menu follow the window (see
// TrayStatus), a click on the icon or Show brings the window up, and the other commands run
// the window's own handlers on the GUI thread, each as one event. Without a tray or a session
// bus, nothing is shown and nothing fails.
#include <functional>
#include <string>
#include <vector>

#include "app/bus_pump.h"
#include "app/tray_status.h"
#include "framework/application.h"
#include "platform/tray/status_notifier_tray.h"

namespace app {

class TrayIcon {
 public:
  explicit TrayIcon(std::function<void()> raise);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Joins the session bus and shows the icon there, once.
  void Start();
  // Commands run through the application's event guard once it is given.
  void Attach(fw::Application& application);
  // Brings the tooltip and the menu up to date (the title changed, or a second passed).
  void Refresh();

 private:
  static void OnTick(void* self);
  void RunChosen();

  std::function<void()> raise_;
  platform::StatusNotifierTray tray_;
  TrayStatus status_;
  fw::Application* application_ = nullptr;
  std::vector<int> chosen_;  // menu commands waiting for the bus's dispatch to end
  bool started_ = false;
  BusPump pump_;
};

}  // namespace app
