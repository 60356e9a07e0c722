#include "framework/timer.h"

#include <algorithm>

namespace fw {

Timer::Timer(Scheduler& scheduler, std::string name, unsigned intervalMs, bool enabled)
    : scheduler_(scheduler), name_(std::move(name)), interval_(intervalMs) {
  scheduler_.Add(this);
  SetEnabled(enabled);
}

Timer::~Timer() {
  scheduler_.Remove(this);
}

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

void Scheduler::Remove(Timer* t) {
  std::erase(timers_, t);
}

std::optional<std::uint64_t> Scheduler::NextDue() const {
  std::optional<std::uint64_t> next;
  for (const Timer* t : timers_)
    if (t->enabled_ && (!next || t->due_ < *next)) next = t->due_;
  return next;
}

std::optional<Scheduler::Wake> Scheduler::NextWake() const {
  const Timer* fastest = nullptr;
  for (const Timer* t : timers_)
    if (t->enabled_ && (!fastest || t->interval_ < fastest->interval_)) fastest = t;
  if (!fastest) return std::nullopt;
  // A slower timer due before the fastest one's next tick waits for that tick; one due after
  // it is handled when its time comes, at a later wake-up.
  return Wake{fastest->due_, fastest->interval_};
}

bool Scheduler::RunDue() {
  const std::uint64_t start = Now();
  const std::uint64_t round = ++round_;
  bool fired = false;
  // The due timers are taken one at a time, earliest first (creation order between equals),
  // each once per round; nothing is collected, so a round takes nothing from the heap, and
  // a timer that an earlier handler stopped, restarted or destroyed is simply not found.
  for (;;) {
    Timer* t = nullptr;
    for (Timer* c : timers_) {
      if (!c->enabled_ || c->due_ > start || c->firedRound_ == round) continue;
      if (!t || c->due_ < t->due_ || (c->due_ == t->due_ && c->order_ < t->order_)) t = c;
    }
    if (!t) break;
    t->firedRound_ = round;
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
