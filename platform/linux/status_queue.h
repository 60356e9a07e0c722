#pragma once
// The states one connection went through, kept until status queries have seen them.
// NetworkManager passes several states within milliseconds while the monitor asks every
// 100 ms; each query takes the oldest state not yet given out, so no announcement is
// skipped and a drop always shows as disconnected before the handle stops answering.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace platform::nm {

class StatusQueue {
 public:
  // Queues a state unless it repeats the last one queued. Nothing follows a disconnected
  // state: an active connection never comes back once it went down.
  void Push(std::int32_t state);
  // The connection's object is gone; queues the disconnected state if it was not the last.
  void MarkGone();
  bool gone() const { return gone_; }
  bool ended() const { return ended_; }
  std::size_t pending() const { return queue_.size(); }

  // The next state for a status query: the oldest queued one, else the current one again.
  // False once the connection is gone and every queued state has been given out.
  bool Next(std::int32_t* state);

  // The most recent state queued, or the current one when nothing is queued.
  bool Last(std::int32_t* state) const;

 private:
  static constexpr std::size_t kMaxQueued = 64;

  std::deque<std::int32_t> queue_;
  std::int32_t current_ = 0;
  bool has_current_ = false;
  bool ended_ = false;  // a disconnected state has been queued
  bool gone_ = false;
};

}  // namespace platform::nm
