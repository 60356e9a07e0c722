#include "framework/timer.h"

#include <algorithm>

namespace fw {

Timer::Timer(Scheduler& scheduler, std::string name, unsigned intervalMs, bool enabled)
    : scheduler_(scheduler), name_(std::move(name)), interval_(intervalMs) {
  scheduler_.Add(this);
  SetEnabled(enabled);
}

Timer::~Timer() { scheduler_.Remove(this); }

void Timer::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled_) due_ = scheduler_.Now() + interval_;
  scheduler_.Changed();
}

void Timer::SetInterval(unsigned intervalMs) {
  if (interval_ == intervalMs) return;
  interval_ = intervalMs;
  if (enabled_) {
    due_ = scheduler_.Now() + interval_;
    scheduler_.Changed();
  }
}

Scheduler::Scheduler(std::function<std::uint64_t()> now, std::function<void()> changed,
                     std::function<void(const std::function<void()>&)> invoke)
    : now_(std::move(now)), changed_(std::move(changed)), invoke_(std::move(invoke)) {}

void Scheduler::Add(Timer* t) {
  t->order_ = created_++;
  timers_.push_back(t);
}

void Scheduler::Remove(Timer* t) { std::erase(timers_, t); }

std::optional<std::uint64_t> Scheduler::NextDue() const {
  std::optional<std::uint64_t> next;
  for (const Timer* t : timers_)
    if (t->enabled_ && (!next || t->due_ < *next)) next = t->due_;
  return next;
}

bool Scheduler::RunDue() {
  const std::uint64_t start = Now();
  std::vector<Timer*> due;
  for (Timer* t : timers_)
    if (t->enabled_ && t->due_ <= start) due.push_back(t);
  std::sort(due.begin(), due.end(), [](const Timer* a, const Timer* b) {
    return a->due_ != b->due_ ? a->due_ < b->due_ : a->order_ < b->order_;
  });
  bool fired = false;
  for (Timer* t : due) {
    // An earlier handler may have stopped or restarted this timer, or destroyed it.
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
    if (!t->enabled_ || t->due_ > start) continue;
    const std::uint64_t now = Now();
    // The next tick is one period on; when that moment has already passed (the thread was
    // busy), it comes one period from now: missed ticks are merged, never made up.
    std::uint64_t next = t->due_ + t->interval_;
    if (next <= now) next = now + t->interval_;
    t->due_ = next;
    Changed();
    fired = true;
    if (!t->OnTimer) continue;
    if (invoke_)
      invoke_(t->OnTimer);
    else
      t->OnTimer();
  }
  return fired;
}

}  // namespace fw
