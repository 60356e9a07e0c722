#pragma once
// The monitor's process-wide state. Every handler reads and writes these directly; which
// timers run is the monitor's phase, so there is no phase variable here. Flags hold only
// 0 and 1 and are tested for equality with 1.
#include <cstdint>

#include "platform/counters.h"
#include "platform/dialup.h"

namespace monitor {

inline constexpr std::size_t kSampleBytes = 20;

struct State {
  std::int32_t animFrame = 1;         // beacon step to show next: 1 before the first tick, then 2..8
  std::int32_t authPending = 1;       // "AUTHENTICATING" not yet announced in this call
  std::int32_t onlinePending = 1;     // "ON LINE" not yet announced in this call
  std::int32_t seeking = 1;           // Timer2 looks for a connection only while 1
  std::int32_t fullHeight = 0;        // client height as constructed: the restore height
  std::int32_t wasOnline = 1;         // play the hang-up cue at the next disconnected tick
  std::uint32_t disconnectLimit = 0;  // auto-disconnect limit in counted seconds
  std::uint32_t onlineSeconds = 0;    // seconds counted by the on-line clock
  platform::HRASCONN watchedConn = 0;
  platform::StatKey* perfKey = nullptr;  // the statistics key, opened with the window
  std::uint8_t prevXmit[kSampleBytes] = {};
  std::uint8_t prevRecvd[kSampleBytes] = {};
  char clockText[9] = {};        // "HH:MM:SS" and its terminating zero
  char shutdownDigit[2] = {};    // next digit of the shutdown countdown
  char disconnectDigit[2] = {};  // next digit of the auto-disconnect countdown
};

// Created with its initial values before the window exists and never freed.
inline State state;

// Puts every variable back to its initial value, as at the start of a process. Each test
// fixture and benchmark window that builds a new window begins with it.
inline void ResetState() {
  state = State{};
}

}  // namespace monitor
