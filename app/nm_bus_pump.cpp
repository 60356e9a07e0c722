#include "app/nm_bus_pump.h"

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

NmBusPump::NmBusPump(platform::NmDialUpOptions options) : nm_(std::move(options)) {
  Rearm();
}

NmBusPump::~NmBusPump() {
  if (watchedFd_ >= 0) Fl::remove_fd(watchedFd_);
  Fl::remove_timeout(&NmBusPump::OnDeadline, this);
}

std::uint32_t NmBusPump::EnumConnections(platform::RASCONNA* entries, std::uint32_t* cb,
                                         std::uint32_t* count) {
  const std::uint32_t result = nm_.EnumConnections(entries, cb, count);
  Rearm();
  return result;
}

std::uint32_t NmBusPump::GetConnectStatus(platform::HRASCONN conn, platform::RASCONNSTATUSA* status) {
  const std::uint32_t result = nm_.GetConnectStatus(conn, status);
  Rearm();
  return result;
}

std::uint32_t NmBusPump::HangUp(platform::HRASCONN conn) {
  const std::uint32_t result = nm_.HangUp(conn);
  Rearm();
  return result;
}

void NmBusPump::OnReady(int, void* self) {
  static_cast<NmBusPump*>(self)->Pump();
}

void NmBusPump::OnDeadline(void* self) {
  auto* pump = static_cast<NmBusPump*>(self);
  pump->deadlineArmed_ = false;
  pump->Pump();
}

void NmBusPump::Pump() {
  nm_.Process();
  Rearm();
}

void NmBusPump::Rearm() {
  const int fd = nm_.EventFd();
  const int events = fd >= 0 ? FltkEvents(nm_.EventMask()) : 0;
  if (fd != watchedFd_ || events != watchedEvents_) {
    if (watchedFd_ >= 0) Fl::remove_fd(watchedFd_);
    watchedFd_ = -1;
    watchedEvents_ = 0;
    if (fd >= 0 && events != 0) {
      Fl::add_fd(fd, events, &NmBusPump::OnReady, this);
      watchedFd_ = fd;
      watchedEvents_ = events;
    }
  }

  if (deadlineArmed_) Fl::remove_timeout(&NmBusPump::OnDeadline, this);
  deadlineArmed_ = false;
  const std::uint64_t deadline = fd >= 0 ? nm_.TimeoutUsec() : std::numeric_limits<std::uint64_t>::max();
  if (deadline == std::numeric_limits<std::uint64_t>::max()) return;
  const std::uint64_t now = MonotonicUsec();
  const double delay = deadline > now ? static_cast<double>(deadline - now) / 1e6 : 0.0;
  Fl::add_timeout(delay, &NmBusPump::OnDeadline, this);
  deadlineArmed_ = true;
}

}  // namespace app
