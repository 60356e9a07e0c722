#pragma once
// An sd-bus connection joined to the FLTK loop. The services handle their bus only when
// asked; the pump watches the bus's descriptor and wakes at its next deadline, and Rearm
// renews both after every call into the service, since any call may reopen the bus or
// move its deadline.
#include <cstdint>
#include <functional>

namespace app {

class BusPump {
 public:
  struct Bus {
    std::function<int()> fd;                  // -1 while there is no bus
    std::function<int()> events;              // POLLIN / POLLOUT
    std::function<std::uint64_t()> deadline;  // absolute CLOCK_MONOTONIC us, or UINT64_MAX
    std::function<void()> process;
  };

  explicit BusPump(Bus bus);
  ~BusPump();
  BusPump(const BusPump&) = delete;
  BusPump& operator=(const BusPump&) = delete;

  void Rearm();

 private:
  static void OnReady(int fd, void* self);
  static void OnDeadline(void* self);
  void Pump();

  Bus bus_;
  int watchedFd_ = -1;
  int watchedEvents_ = 0;
  bool deadlineArmed_ = false;
};

}  // namespace app
