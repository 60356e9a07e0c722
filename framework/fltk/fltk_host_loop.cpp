// The host's clock, timers, descriptors and the loop helpers.
#include <FL/Fl.H>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>

#include "framework/application.h"
#include "framework/fltk/fltk_host.h"
#include "framework/fltk/form_window.h"

namespace fw {

std::uint64_t FltkHost::NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

void FltkHost::Sleep(unsigned ms) {
  // A real block: no event is taken and nothing is painted until it ends.
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) == -1 && errno == EINTR) {
  }
}

void FltkHost::TimersChanged() {
  ProgramTimeout();
}

void FltkHost::ProgramTimeout() {
  // The timers wake the loop through a timer descriptor set to the absolute due time on the
  // same clock as NowMs(), so the loop never wakes before a timer is due. FLTK's own
  // timeouts cannot promise that: FLTK 1.3 shortens every timeout added after a timeout
  // callback by how late that callback ran, so about one wake-up in six came a fraction of
  // a millisecond early, found nothing due and had to sleep and wake again.
  //
  // The descriptor repeats at the fastest timer's interval, so while the timers keep their
  // schedule (a call on line: the beacon every 70 ms) it is never set again. Slower timers
  // ride on those wake-ups, and the scheduler merges missed ticks.
  if (timerFd_ < 0) return;
  std::optional<Scheduler::Wake> next;
  if (app_) next = app_->Timers().NextWake();
  if (!next) {
    if (!timeoutArmed_) return;
    const itimerspec disarm{};
    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &disarm, nullptr);
    timeoutArmed_ = false;
    return;
  }
  if (timeoutArmed_ && next->period == armedPeriod_) {
    if (next->due == armedDue_) return;  // the descriptor's next expiry is the one wanted
    // A timer still due in the round that is running (or left over after a block) is run
    // by this round or by the descriptor's next expiry, less than one period away.
    if (next->due < armedDue_ && armedDue_ - next->due <= armedPeriod_ && next->due <= NowMs()) return;
  }
  const std::uint64_t due = next->due == 0 ? 1 : next->due;  // a zero expiry would disarm it
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(due / 1000);
  spec.it_value.tv_nsec = static_cast<long>(due % 1000) * 1000000L;
  spec.it_interval.tv_sec = static_cast<time_t>(next->period / 1000);
  spec.it_interval.tv_nsec = static_cast<long>(next->period % 1000) * 1000000L;
  if (next->period == 0) spec.it_interval.tv_nsec = 1000000L;  // an interval of 0 would not repeat
  timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
  timeoutArmed_ = true;
  armedDue_ = due;
  armedPeriod_ = next->period == 0 ? 1 : next->period;
}

void FltkHost::OnTimerFd(int fd, void* self) {
  auto* host = static_cast<FltkHost*>(self);
  std::uint64_t expirations = 0;
  if (::read(fd, &expirations, sizeof expirations) < 0 && errno == EAGAIN) return;  // already taken
  // The descriptor repeats: its next expiry lies as many periods on as have passed.
  host->armedDue_ += expirations * host->armedPeriod_;
  if (host->app_) host->app_->Timers().RunDue();
  host->ProgramTimeout();
  // What the handlers changed and was seen before goes to the screen now; anything else is
  // painted by Fl::wait before it waits again (flushing here as well would cost a second
  // round of Xlib's flush and event check at every tick).
  if (host->window_) host->window_->PaintComposed();
}

void FltkHost::WatchFd(int fd, std::function<void()> onReadable) {
  fds_[fd] = std::move(onReadable);
  Fl::add_fd(fd, FL_READ, OnFd, this);
}

void FltkHost::UnwatchFd(int fd) {
  Fl::remove_fd(fd);
  fds_.erase(fd);
}

void FltkHost::OnFd(int fd, void* self) {
  auto* host = static_cast<FltkHost*>(self);
  auto it = host->fds_.find(fd);
  if (it == host->fds_.end()) return;
  // A copy: the handler may stop watching its own descriptor.
  const std::function<void()> handler = it->second;
  if (host->app_)
    host->app_->Invoke(handler);
  else
    handler();
}

bool FltkHost::RunUntil(const std::function<bool()>& done, double limitSeconds) {
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(limitSeconds * 1000.0);
  while (!done()) {
    const std::uint64_t now = NowMs();
    if (now >= deadline) return false;
    // Short waits, so a condition that changes without an event of ours is still seen.
    Fl::wait(std::min(0.01, static_cast<double>(deadline - now) / 1000.0));
  }
  return true;
}

}  // namespace fw
