#pragma once
// Desktop notifications joined to the FLTK loop (--notify): the notifier's bus is pumped
// like the tray's, and a notification's button runs on the GUI thread as one event, after the
// bus's dispatch has ended.
#include <functional>
#include <vector>

#include "app/bus_pump.h"
#include "framework/application.h"
#include "platform/notifications.h"
#include "platform/notify/desktop_notifier.h"

namespace app {

class DesktopNotes final : public platform::Notifier {
 public:
  DesktopNotes();
  void Attach(fw::Application& application) { application_ = &application; }
  // Joins the session bus, once (the first notification does too).
  void Start();
  void Post(platform::Notification notification) override;

 private:
  void RunPressed();

  platform::DesktopNotifier notifier_;
  fw::Application* application_ = nullptr;
  std::vector<std::function<void()>> pressed_;
  BusPump pump_;
};

}  // namespace app
