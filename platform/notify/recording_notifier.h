#pragma once
// A notifier for tests: it keeps what was posted, and a test presses a notification's
// button with Press.
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/notifications.h"

namespace platform {

class RecordingNotifier final : public Notifier {
 public:
  void Post(Notification notification) override { posted_.push_back(std::move(notification)); }
  const std::vector<Notification>& posted() const { return posted_; }
  // Runs the button of the notification posted at `index`; false when it has none.
  bool Press(std::size_t index) {
    if (index >= posted_.size() || !posted_[index].onAction) return false;
    posted_[index].onAction();
    return true;
  }
  void Clear() { posted_.clear(); }

 private:
  std::vector<Notification> posted_;
};

}  // namespace platform
