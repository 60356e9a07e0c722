#pragma once
// NetworkManager's dial-up service joined to the FLTK loop. The service handles its bus
// only when asked; this wrapper watches the bus's file descriptor and wakes at the bus's
// next deadline, and renews both after every call into the service, since any call may
// reopen the bus or move its deadline.
#include <cstdint>

#include "platform/dialup.h"
#include "platform/linux/nm_dialup.h"

namespace app {

class NmBusPump final : public platform::DialUpService {
 public:
  explicit NmBusPump(platform::NmDialUpOptions options);
  ~NmBusPump() override;
  NmBusPump(const NmBusPump&) = delete;
  NmBusPump& operator=(const NmBusPump&) = delete;

  const platform::NmDialUp& Service() const { return nm_; }

  std::uint32_t EnumConnections(platform::RASCONNA* entries, std::uint32_t* cb,
                                std::uint32_t* count) override;
  std::uint32_t GetConnectStatus(platform::HRASCONN conn, platform::RASCONNSTATUSA* status) override;
  std::uint32_t HangUp(platform::HRASCONN conn) override;

 private:
  static void OnReady(int fd, void* self);
  static void OnDeadline(void* self);
  void Pump();
  void Rearm();

  platform::NmDialUp nm_;
  int watchedFd_ = -1;
  int watchedEvents_ = 0;
  bool deadlineArmed_ = false;
};

}  // namespace app
