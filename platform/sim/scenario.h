#pragma once
// Scenario scripts for the simulated dial-up line.
//
// A script is plain text with one command per line. '#' starts a comment that runs to the
// end of the line (outside a quoted name); blank lines are ignored. Words are separated by
// blanks; a connection name is written in double quotes and cannot itself hold a quote.
//
//   at <ms> <command> [args]   runs <command> <ms> milliseconds after the start of the cycle
//   repeat <ms>                the cycle starts over <ms> after its start (optional; it must
//                              be the last command and later than every "at")
//
// The offsets of the "at" lines never decrease from one line to the next. Commands:
//
//   connect "<name>"                 a new connection appears in state OPEN_PORT, listed by
//                                    EnumConnections, with a handle not used before in the run
//   state <state> ["<name>"]         the connection's state: a RASCS_ suffix in any of the
//                                    spellings OPEN_PORT, OpenPort, RASCS_OpenPort, or a
//                                    32-bit number (8192, 0x2000, -1)
//   rate [tx=<n>] [rx=<n>] ["<name>"]      bytes per second sent and received; the counters
//                                    grow only while the connection is CONNECTED
//   burst <ms> ["<name>"]            traffic comes in the first <ms> of every second (the bytes
//   burst [tx=<ms>] [rx=<ms>] ["<name>"]   per second stay the same); 0 means steady
//   drop ["<name>"]                  the connection vanishes: no longer listed, status fails
//   inject enum <code>               the next EnumConnections returns <code> once; 603 also
//                                    reports the size needed, as the real service does
//   inject hangup refuse|<code>      the next HangUp is refused with 711 (or <code>) once
//
// A connection command without a name applies to the connection connected last above it; a
// name refers to the latest "connect" with that name above it. Commands after a connection's
// "drop" cannot refer to it. Injected results wait until a call uses them, but are forgotten
// when a new cycle starts. Connections still present at the end of a cycle vanish with it.
//
// Example:
//   at 0      connect "Demo ISP"
//   at 400    state PORT_OPENED
//   at 5000   state CONNECTED
//   at 5000   rate tx=2000 rx=12000
//   at 5000   burst 300
//   at 60000  state DISCONNECTED
//   at 61500  drop
//   at 63000  inject enum 603
//   repeat 70000
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ScenarioOp { kConnect, kState, kRate, kBurst, kDrop, kInjectEnum, kInjectHangUp };

struct ScenarioEvent {
  std::uint64_t atMs = 0;  // offset from the start of the cycle
  ScenarioOp op = ScenarioOp::kConnect;
  int line = 0;  // the script line it came from
  // Connection commands: which "connect" line of the cycle they belong to (0 for the first).
  std::size_t slot = 0;
  std::string name;        // kConnect
  std::int32_t state = 0;  // kState
  // kRate: bytes per second; kBurst: milliseconds. An absent value keeps the previous one.
  std::optional<std::uint64_t> tx;
  std::optional<std::uint64_t> rx;
  std::uint32_t code = 0;  // kInjectEnum, kInjectHangUp: the result to return
};

struct Scenario {
  std::vector<ScenarioEvent> events;  // in the order they run
  std::size_t slots = 0;              // number of "connect" lines
  std::optional<std::uint64_t> repeatMs;
};

// The largest offset, rate or result code a script may write; it keeps every sum of
// clock values and byte totals far from overflow.
inline constexpr std::uint64_t kScenarioMaxMs = 1'000'000'000'000;  // about 31 years
inline constexpr std::uint64_t kScenarioMaxRate = 1'000'000'000;    // 1 GB/s
inline constexpr std::uint32_t kScenarioRefusedHangUp = 711;        // ERROR_DIALUP_SERVICE

// Parses a script into *out. Returns an empty string on success, otherwise a message such as
// "line 7: unknown state \"OPEN_PROT\"" and leaves *out unchanged.
std::string ParseScenario(std::string_view text, Scenario* out);

// Scripts are a few lines; a longer file is refused unread rather than held in memory.
inline constexpr std::size_t kScenarioMaxBytes = std::size_t{1} << 20;

// Reads and parses a script file. Errors are prefixed with the path ("demo.txt: line 3: ...");
// a file over kScenarioMaxBytes gives "<path>: file too large".
std::string LoadScenarioFile(const std::string& path, Scenario* out);

}  // namespace platform
