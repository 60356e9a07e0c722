// The host's clock, timers, descriptors and the loop helpers.
#include <FL/Fl.H>

#include <cerrno>
#include <ctime>

#include "framework/application.h"
#include "framework/fltk/fltk_host.h"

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
  // One FLTK timeout stands for the earliest due timer. It is never repeated with
  // Fl::repeat_timeout, which schedules from the previous due time and so fires back to
  // back after a block; the scheduler itself merges missed ticks.
  Fl::remove_timeout(OnTimeout, this);
  timeoutArmed_ = false;
  if (!app_) return;
  const auto next = app_->Timers().NextDue();
  if (!next) return;
  const std::uint64_t now = NowMs();
  const double delay = *next > now ? static_cast<double>(*next - now) / 1000.0 : 0.0;
  Fl::add_timeout(delay, OnTimeout, this);
  timeoutArmed_ = true;
}

void FltkHost::OnTimeout(void* self) {
  auto* host = static_cast<FltkHost*>(self);
  host->timeoutArmed_ = false;
  // FLTK may wake a little early by its own clock: then nothing is due and the timeout is
  // simply programmed again for the rest.
  if (host->app_) host->app_->Timers().RunDue();
  host->ProgramTimeout();
  // What the handlers changed is painted before anything else is taken.
  Fl::flush();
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
