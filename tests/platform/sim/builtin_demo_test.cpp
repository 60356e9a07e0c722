#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/state_names.h"
#include "tests/platform/sim/sim_fixture.h"

namespace platform::testing_sim {
namespace {

// A run of status ticks, 100 ms apart, that all reported the same state.
struct StateRun {
  std::int32_t state;
  std::uint64_t first;  // time of its first tick
  std::uint64_t next;   // time of the first tick after it
  int ticks;
};

class BuiltInDemo : public SimLineTest {
 protected:
  // Polls like the monitor's status timer from `from` until the watched call is gone, and
  // returns the runs of equal states; the call is the one listed at `from`.
  std::vector<StateRun> Follow(std::uint64_t from, HRASCONN* watched = nullptr) {
    At(from);
    HRASCONN conn = Only();
    if (watched != nullptr) *watched = conn;
    std::vector<StateRun> runs;
    for (std::optional<std::int32_t> state; (state = StateOf(line(), conn)); Wait(100)) {
      if (runs.empty() || runs.back().state != *state) runs.push_back({*state, Now(), 0, 0});
      runs.back().next = Now() + 100;
      ++runs.back().ticks;
      if (Now() > from + 120'000) break;  // a call that never ends fails below
    }
    return runs;
  }
};

TEST_F(BuiltInDemo, WalksThroughTheTypicalCallWithinAMinute) {
  Start(SimulatedLine::BuiltInDemo());
  At(900);
  EXPECT_TRUE(Listed(line()).empty()) << "the demo begins off line";
  HRASCONN call = 0;
  const std::vector<StateRun> runs = Follow(1000, &call);
  const std::vector<std::int32_t> typical = {
      RASCS_OpenPort,        RASCS_PortOpened,          RASCS_ConnectDevice,
      RASCS_DeviceConnected, RASCS_AllDevicesConnected, RASCS_Authenticate,
      RASCS_Authenticated,   RASCS_Connected,           RASCS_Disconnected};
  std::vector<std::int32_t> seen;
  for (const StateRun& run : runs) seen.push_back(run.state);
  ASSERT_EQ(seen, typical);

  for (const StateRun& run : runs) {
    SCOPED_TRACE(std::string(RasStateName(run.state)));
    const std::uint64_t length = run.next - run.first;
    if (run.state == RASCS_Authenticated) {
      EXPECT_GE(run.ticks, 1);
      EXPECT_LE(run.ticks, 2) << "the AuthOk cue would sound again and again";
    } else if (run.state == RASCS_Connected) {
      EXPECT_GE(length, 35'000u);
      EXPECT_LE(length, 45'000u);
    } else {
      EXPECT_GE(length, 400u) << "too short to read";
    }
  }
  EXPECT_LT(runs.back().next, 60'000u) << "a newcomer should see the whole call within a minute";

  // After the call the line is empty for a few seconds, then a new call with a new handle.
  const std::uint64_t gone = Now();
  EXPECT_TRUE(Listed(line()).empty());
  std::uint64_t back = 0;
  while (back == 0 && Now() < gone + 10'000) {
    Wait(100);
    std::vector<HRASCONN> listed = Listed(line());
    if (!listed.empty()) {
      EXPECT_NE(listed.front(), call);
      back = Now();
    }
  }
  EXPECT_GE(back, gone + 2000);
  EXPECT_LE(back, gone + 6000);
}

TEST_F(BuiltInDemo, AMonitorSeekingEveryOneAndAHalfSecondsStillReadsTheFirstState) {
  for (std::uint64_t phase = 0; phase < 1500; phase += 100) {
    SCOPED_TRACE("seeking ticks at " + std::to_string(phase) + " + k * 1500 ms");
    At(0);
    Start(SimulatedLine::BuiltInDemo());
    std::uint64_t found = phase;
    for (At(found); Listed(line()).empty(); At(found += 1500)) {
    }
    const std::vector<StateRun> runs = Follow(found);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().state, RASCS_OpenPort);
    EXPECT_GE(runs.front().next - runs.front().first, 400u);
  }
}

TEST_F(BuiltInDemo, TrafficFlickersOnBothCountersOnlyWhileOnLine) {
  Start(SimulatedLine::BuiltInDemo());
  At(6700);
  const std::uint64_t idleX = Counter(line(), kBytesXmit), idleR = Counter(line(), kBytesRecvd);
  EXPECT_EQ(idleX, 0u);
  EXPECT_EQ(idleR, 0u);
  std::uint64_t lastX = 0, lastR = 0;
  int movedX = 0, movedR = 0, ticks = 0;
  for (At(7000); Now() < 46'000; Wait(70), ++ticks) {  // the monitor's 70 ms traffic tick
    const std::uint64_t x = Counter(line(), kBytesXmit), r = Counter(line(), kBytesRecvd);
    movedX += x != lastX;
    movedR += r != lastR;
    lastX = x;
    lastR = r;
  }
  for (int moved : {movedX, movedR}) {
    EXPECT_GT(moved, ticks / 5) << "the light should be lit often";
    EXPECT_LT(moved, ticks * 4 / 5) << "the light should also go dark between bursts";
  }
  EXPECT_GT(lastR, lastX) << "a browsing call receives more than it sends";
  At(47'000);
  const std::uint64_t endX = Counter(line(), kBytesXmit), endR = Counter(line(), kBytesRecvd);
  At(50'000);
  EXPECT_EQ(Counter(line(), kBytesXmit), endX);
  EXPECT_EQ(Counter(line(), kBytesRecvd), endR);
}

TEST_F(BuiltInDemo, AHangUpBringsANewCallWithinAFewSeconds) {
  Start(SimulatedLine::BuiltInDemo());
  At(20'000);
  const HRASCONN first = Only();
  ASSERT_EQ(StateOf(line(), first), RASCS_Connected);
  ASSERT_EQ(line().HangUp(first), kRasSuccess);
  // The hung-up call stays listed while it drops; the new call is the next other handle.
  std::uint64_t back = 0;
  while (back == 0 && Now() < 30'000) {
    Wait(100);
    std::vector<HRASCONN> listed = Listed(line());
    if (!listed.empty() && listed.front() != first) back = Now();
  }
  ASSERT_NE(back, 0u);
  EXPECT_LE(back, 20'000u + 3000u);
  const std::vector<StateRun> runs = Follow(back);
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[0].state, RASCS_OpenPort);  // the call starts from its beginning
  EXPECT_EQ(runs[1].state, RASCS_PortOpened);
}

}  // namespace
}  // namespace platform::testing_sim
