#pragma once
// Shared helpers for the simulated line's tests: a manual clock and the calls a monitor
// makes, written the long way so each test reads as the monitor would use the line.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/sim/scenario.h"
#include "platform/sim/simulated_line.h"

namespace platform::testing_sim {

inline Scenario MustParse(std::string_view text) {
  Scenario scenario;
  std::string error = ParseScenario(text, &scenario);
  EXPECT_EQ(error, "") << text;
  return scenario;
}

// Lists the connections with the size-and-count protocol: one entry first, then once more
// with the size the line asked for.
inline std::vector<HRASCONN> Listed(DialUpService& service) {
  std::vector<RASCONNA> block(1);
  block[0].dwSize = sizeof(RASCONNA);
  std::uint32_t cb = sizeof(RASCONNA);
  std::uint32_t count = 0;
  std::uint32_t result = service.EnumConnections(block.data(), &cb, &count);
  if (result == ERROR_BUFFER_TOO_SMALL) {
    block.resize(cb / sizeof(RASCONNA));
    result = service.EnumConnections(block.data(), &cb, &count);
  }
  EXPECT_EQ(result, kRasSuccess);
  std::vector<HRASCONN> handles;
  for (std::uint32_t i = 0; result == kRasSuccess && i < count; ++i) handles.push_back(block[i].hrasconn);
  return handles;
}

// The connection's state, or nothing when the line no longer knows the handle.
inline std::optional<std::int32_t> StateOf(DialUpService& service, HRASCONN conn) {
  RASCONNSTATUSA status{};
  status.dwSize = sizeof(RASCONNSTATUSA);
  if (service.GetConnectStatus(conn, &status) != kRasSuccess) return std::nullopt;
  return status.rasconnstate;
}

// Reads an 8-byte little-endian counter the way the monitor does: size first, then the value.
inline std::uint64_t Counter(StatKey& key, const char* name) {
  std::uint32_t size = 0;
  EXPECT_EQ(key.QueryValue(name, nullptr, &size), kStatSuccess);
  EXPECT_EQ(size, 8u);
  std::uint8_t bytes[20] = {};
  EXPECT_EQ(key.QueryValue(name, bytes, &size), kStatSuccess);
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

class SimLineTest : public ::testing::Test {
 protected:
  // Makes the line at the clock's present time, with the statistics key open.
  SimulatedLine& Start(std::string_view script) {
    line_ = std::make_unique<SimulatedLine>(MustParse(script), [this] { return now_; });
    EXPECT_EQ(line_->Open(kStatsKey), kStatSuccess);
    return *line_;
  }
  void At(std::uint64_t ms) { now_ = ms; }
  void Wait(std::uint64_t ms) { now_ += ms; }
  std::uint64_t Now() const { return now_; }
  SimulatedLine& line() { return *line_; }

  // The handle of the only listed connection.
  HRASCONN Only() {
    std::vector<HRASCONN> handles = Listed(line());
    EXPECT_EQ(handles.size(), 1u);
    return handles.empty() ? 0 : handles.front();
  }

 private:
  std::uint64_t now_ = 0;
  std::unique_ptr<SimulatedLine> line_;
};

}  // namespace platform::testing_sim
