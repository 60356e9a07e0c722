#pragma once
// Desktop notifications: short messages the desktop shows outside the window (and screen
// readers speak). Posting never waits and reports nothing; where the desktop has no
// notification server nothing is shown.
#include <functional>
#include <string>

namespace platform {

struct Notification {
  std::string summary;
  std::string body;
  // One button on the notification; no label, no button. onAction runs on the GUI thread
  // when the user presses it.
  std::string actionLabel;
  std::function<void()> onAction;
  int expireMs = -1;    // how long it stays up; -1 leaves that to the desktop
  bool urgent = false;  // a countdown the user may want to stop
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void Post(Notification notification) = 0;
};

}  // namespace platform
