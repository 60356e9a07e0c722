/*
 * Wraps each notification's action so that a button press only queues it in pressed_. The pump's
 * process step lets the notifier finish first, then hands the queue to the application.
 */
#include "app/desktop_notes.h"

#include <utility>

namespace app {

DesktopNotes::DesktopNotes()
    : notifier_(platform::DesktopNotifierOptions{.connect_at_start = false}),
      pump_({[this] { return notifier_.EventFd(); }, [this] { return notifier_.EventMask(); },
             [this] { return notifier_.TimeoutUsec(); },
             [this] {
               notifier_.Process();
               RunPressed();
             }}) {}

void DesktopNotes::Start() {
  notifier_.Start();
  pump_.Rearm();
}

void DesktopNotes::Post(platform::Notification notification) {
  if (notification.onAction) {
    notification.onAction = [this, action = std::move(notification.onAction)] { pressed_.push_back(action); };
  }
  notifier_.Post(std::move(notification));
  pump_.Rearm();
}

void DesktopNotes::RunPressed() {
  std::vector<std::function<void()>> pressed;
  // Emptied before the walk, so a press queued meanwhile cannot disturb the loop. Actions left
  // when the application is absent or terminated are dropped.
  pressed.swap(pressed_);
  for (const auto& action : pressed) {
    if (application_ == nullptr || application_->Terminated()) return;
    application_->Invoke(action);
  }
}

}  // namespace app
