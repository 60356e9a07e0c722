/*
 * Forwards the dial-up calls to the NetworkManager service and rearms the pump after those that
 * may change what the bus waits for.
 */
#include "app/nm_bus_pump.h"

namespace app {

// The pump's constructor already runs these callbacks through Rearm, so nm_ must stay declared
// before pump_.
NmBusPump::NmBusPump(platform::NmDialUpOptions options)
    : nm_(std::move(options)),
      pump_({[this] { return nm_.EventFd(); }, [this] { return nm_.EventMask(); },
             [this] { return nm_.TimeoutUsec(); }, [this] { nm_.Process(); }}) {}

void NmBusPump::Start() {
  nm_.Start();
  pump_.Rearm();
}

std::uint32_t NmBusPump::EnumConnections(platform::RASCONNA* entries, std::uint32_t* cb,
                                         std::uint32_t* count) {
  // The result is held so that the rearm happens whether the call succeeded or failed.
  const std::uint32_t result = nm_.EnumConnections(entries, cb, count);
  pump_.Rearm();
  return result;
}

std::uint32_t NmBusPump::GetConnectStatus(platform::HRASCONN conn, platform::RASCONNSTATUSA* status) {
  // Status queries are answered from state kept by signals; they never touch the bus.
  return nm_.GetConnectStatus(conn, status);
}

std::uint32_t NmBusPump::HangUp(platform::HRASCONN conn) {
  const std::uint32_t result = nm_.HangUp(conn);
  pump_.Rearm();
  return result;
}

}  // namespace app
