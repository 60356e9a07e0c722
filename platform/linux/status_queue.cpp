#include "platform/linux/status_queue.h"

#include "platform/dialup.h"

namespace platform::nm {

bool StatusQueue::Last(std::int32_t* state) const {
  if (!queue_.empty()) {
    *state = queue_.back();
    return true;
  }
  if (!has_current_) return false;
  *state = current_;
  return true;
}

void StatusQueue::Push(std::int32_t state) {
  if (ended_ || gone_) return;
  std::int32_t last = 0;
  if (Last(&last) && last == state) return;
  // A connection nobody asks about must not grow without bound; its oldest steps are the
  // least interesting once this many have piled up.
  if (queue_.size() >= kMaxQueued) queue_.pop_front();
  queue_.push_back(state);
  if (state == RASCS_Disconnected) ended_ = true;
}

void StatusQueue::MarkGone() {
  if (gone_) return;
  Push(RASCS_Disconnected);
  gone_ = true;
}

bool StatusQueue::Next(std::int32_t* state) {
  if (!queue_.empty()) {
    current_ = queue_.front();
    has_current_ = true;
    queue_.pop_front();
    *state = current_;
    return true;
  }
  if (gone_ || !has_current_) return false;
  *state = current_;
  return true;
}

}  // namespace platform::nm
