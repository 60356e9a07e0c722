#pragma once
// A scripted dial-up line for the demo and for tests. One object answers both as the dial-up
// service (connection list, status, hang-up) and as the statistics key with the adapter's
// byte counters, so the two always agree about when the line carries traffic.
//
// Time comes only from the clock passed in (milliseconds, the GUI host's clock); the line
// has no threads and no timers of its own. Every call first brings the line up to the
// clock's present time, applying the script's events at their exact moments, so the result
// does not depend on how often the line is asked. Not thread-safe: use it from one thread.
//
// The script format is described in platform/sim/scenario.h.
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/counters.h"
#include "platform/dialup.h"
#include "platform/sim/scenario.h"

namespace platform {

class SimulatedLine final : public DialUpService, public StatKey {
 public:
  // An accepted hang-up puts the connection in DISCONNECTED at once; it vanishes this much
  // later, as a real line takes a moment to drop.
  static constexpr std::uint64_t kHangUpDropMs = 300;
  // Results for calls the real service would reject too.
  static constexpr std::uint32_t kErrorInvalidParameter = 87;  // a null pointer argument
  static constexpr std::uint32_t kErrorInvalidSize = 632;      // a record whose dwSize is wrong
  static constexpr std::int32_t kStatInvalidParameter = 87;    // QueryValue without a size

  // The cycle starts at the clock's present time. `nowMs` must not step backwards; if it
  // does, the line holds its time until the clock catches up.
  SimulatedLine(Scenario scenario, std::function<std::uint64_t()> nowMs);

  // The script of a typical call, repeating about once a minute.
  static std::string_view BuiltInDemo();

  // DialUpService. Connections are listed in the order they appeared; one is listed from its
  // "connect" until its "drop" (or the end of its cycle), DISCONNECTED included.
  std::uint32_t EnumConnections(RASCONNA* entries, std::uint32_t* cb, std::uint32_t* count) override;
  std::uint32_t GetConnectStatus(HRASCONN conn, RASCONNSTATUSA* status) override;
  // Accepts a listed handle (returning 0), or consumes an injected refusal. After the
  // connection an accepted hang-up ended has vanished, a repeating script whose line is now
  // empty starts a new cycle at that moment, so the call comes back after the cycle's usual
  // lead-in rather than after whatever remained of the old cycle. Later script events for a
  // hung-up connection are ignored. A handle not listed gives ERROR_INVALID_HANDLE.
  std::uint32_t HangUp(HRASCONN conn) override;

  // StatKey: the key kStatsKey with kBytesXmit and kBytesRecvd, each an 8-byte little-endian
  // total of all connections' traffic since the line was made; the totals never go back.
  std::int32_t Open(const char* keyName) override;
  void Close() override;
  std::int32_t QueryValue(const char* valueName, std::uint8_t* data, std::uint32_t* size) override;

 private:
  struct Connection {
    HRASCONN handle = 0;
    std::size_t slot = 0;
    std::string name;
    std::int32_t state = RASCS_OpenPort;
    std::uint64_t txRate = 0;
    std::uint64_t rxRate = 0;
    std::uint64_t txBurst = 0;
    std::uint64_t rxBurst = 0;
    std::uint64_t since = 0;  // when the current rate, burst and state took effect
    bool hungUp = false;
    std::uint64_t vanishAt = 0;  // only when hungUp
  };

  void Advance();
  void StartCycle(std::uint64_t at);
  void Apply(const ScenarioEvent& event, std::uint64_t at);
  void Vanish(std::size_t index, std::uint64_t at);
  // Adds a connection's traffic up to `at` into the totals and restarts its segment there.
  void Settle(Connection& conn, std::uint64_t at);
  std::uint64_t Total(bool xmit) const;
  Connection* Find(HRASCONN handle);

  Scenario scenario_;
  std::function<std::uint64_t()> nowMs_;
  std::uint64_t now_ = 0;
  std::uint64_t cycleStart_ = 0;
  std::size_t nextEvent_ = 0;
  HRASCONN nextHandle_ = 1;
  std::vector<Connection> connections_;  // in the order they appeared
  std::vector<HRASCONN> slotHandles_;    // per "connect" line of this cycle; 0 when none
  std::deque<std::uint32_t> enumResults_;
  std::deque<std::uint32_t> hangUpResults_;
  std::uint64_t xmitSettled_ = 0;
  std::uint64_t recvdSettled_ = 0;
  bool keyOpen_ = false;
};

}  // namespace platform
