/*
 * Keeps one FLTK descriptor watch and one FLTK timeout in step with what the bus callbacks report.
 * Whichever of the two fires, control reaches Pump, which lets the bus work and then has Rearm
 * compare its wishes with the registrations recorded in the members.
 */
#include "app/bus_pump.h"

#include <FL/Fl.H>
#include <poll.h>
#include <time.h>

#include <limits>

namespace app {

namespace {

std::uint64_t MonotonicUsec() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

int FltkEvents(int pollMask) {
  int when = 0;
  if (pollMask & POLLIN) when |= FL_READ;
  if (pollMask & POLLOUT) when |= FL_WRITE;
  return when;
}

}  // namespace

BusPump::BusPump(Bus bus) : bus_(std::move(bus)) {
  Rearm();
}

BusPump::~BusPump() {
  if (watchedFd_ >= 0) Fl::remove_fd(watchedFd_);
  Fl::remove_timeout(&BusPump::OnDeadline, this);
}

void BusPump::OnReady(int, void* self) {
  static_cast<BusPump*>(self)->Pump();
}

void BusPump::OnDeadline(void* self) {
  auto* pump = static_cast<BusPump*>(self);
  // FLTK timeouts fire once, so this one is already gone and Rearm has nothing to remove.
  pump->deadlineArmed_ = false;
  pump->Pump();
}

void BusPump::Pump() {
  bus_.process();
  Rearm();
}

void BusPump::Rearm() {
  const int fd = bus_.fd();
  const int events = fd >= 0 ? FltkEvents(bus_.events()) : 0;
  if (fd != watchedFd_ || events != watchedEvents_) {
    if (watchedFd_ >= 0) Fl::remove_fd(watchedFd_);
    watchedFd_ = -1;
    watchedEvents_ = 0;
    // With no events wanted the descriptor goes unwatched, and watchedFd_ stays -1 so that nothing
    // is removed later.
    if (fd >= 0 && events != 0) {
      Fl::add_fd(fd, events, &BusPump::OnReady, this);
      watchedFd_ = fd;
      watchedEvents_ = events;
    }
  }

  if (deadlineArmed_) Fl::remove_timeout(&BusPump::OnDeadline, this);
  deadlineArmed_ = false;
  const std::uint64_t deadline = fd >= 0 ? bus_.deadline() : std::numeric_limits<std::uint64_t>::max();
  if (deadline == std::numeric_limits<std::uint64_t>::max()) return;
  const std::uint64_t now = MonotonicUsec();
  // A deadline already past gives 0, as the unsigned subtraction would wrap; one 2,500,000 us
  // ahead gives 2.5 s.
  const double delay = deadline > now ? static_cast<double>(deadline - now) / 1e6 : 0.0;
  Fl::add_timeout(delay, &BusPump::OnDeadline, this);
  deadlineArmed_ = true;
}

}  // namespace app
