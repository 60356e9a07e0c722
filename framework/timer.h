#pragma once
// Periodic timers with the semantics the monitor relies on: starting a running timer
// does not restart its period, starting a stopped one begins a full interval, a stopped
// timer never fires, and each timer has at most one tick outstanding, so ticks that fall
// due while the thread is busy are merged into one instead of being made up in a burst.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fw {

class Scheduler;

class Timer {
 public:
  Timer(Scheduler& scheduler, std::string name, unsigned intervalMs, bool enabled);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  const std::string& Name() const { return name_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned intervalMs);

  std::function<void()> OnTimer;

 private:
  friend class Scheduler;
  Scheduler& scheduler_;
  std::string name_;
  unsigned interval_;
  bool enabled_ = false;
  std::uint64_t due_ = 0;
  std::uint64_t order_ = 0;       // creation order breaks ties between timers due together
  std::uint64_t firedRound_ = 0;  // the last round that ran this timer
};

class Scheduler {
 public:
  // `now` gives the host's clock in milliseconds; `changed` tells the host that the next
  // due time may have moved; `invoke` runs a handler inside the application's guard.
  Scheduler(std::function<std::uint64_t()> now, std::function<void()> changed,
            std::function<void(const std::function<void()>&)> invoke);

  std::uint64_t Now() const { return now_(); }
  // The earliest due time of a running timer, if any runs.
  std::optional<std::uint64_t> NextDue() const;
  // When a host that wants few wake-ups should run the next round: the next tick of the
  // fastest running timer, which also runs the ticks of slower timers that fell due before
  // it (they come late by less than the fastest interval, and keep their own schedule).
  // The period is the fastest timer's interval: while nothing changes, the wake-ups after
  // this one come that far apart.
  struct Wake {
    std::uint64_t due;
    unsigned period;
  };
  std::optional<Wake> NextWake() const;
  // One round: fires every running timer that is due at Now(), once each, earliest first.
  // A timer that falls due again while the round runs waits for the next round, so a host
  // can take input and paint between rounds. Returns whether any timer fired.
  bool RunDue();

 private:
  friend class Timer;
  void Add(Timer* t);
  void Remove(Timer* t);
  void Changed() {
    if (changed_) changed_();
  }
  std::uint64_t round_ = 0;

  std::function<std::uint64_t()> now_;
  std::function<void()> changed_;
  std::function<void(const std::function<void()>&)> invoke_;
  std::vector<Timer*> timers_;
  std::uint64_t created_ = 0;
};

}  // namespace fw
