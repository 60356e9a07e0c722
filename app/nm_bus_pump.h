#pragma once
// NetworkManager's dial-up service joined to the FLTK loop: every call into the service is
// followed by a rearm of its bus pump.
#include <cstdint>

#include "app/bus_pump.h"
#include "platform/dialup.h"
#include "platform/linux/nm_dialup.h"

namespace app {

class NmBusPump final : public platform::DialUpService {
 public:
  explicit NmBusPump(platform::NmDialUpOptions options);

  const platform::NmDialUp& Service() const { return nm_; }
  // Opens the bus if no listing has yet (the options' open_bus_at_start off).
  void Start();

  std::uint32_t EnumConnections(platform::RASCONNA* entries, std::uint32_t* cb,
                                std::uint32_t* count) override;
  std::uint32_t GetConnectStatus(platform::HRASCONN conn, platform::RASCONNSTATUSA* status) override;
  std::uint32_t HangUp(platform::HRASCONN conn) override;

 private:
  platform::NmDialUp nm_;
  BusPump pump_;
};

}  // namespace app
