#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "tests/platform/sim/sim_fixture.h"

namespace platform::testing_sim {
namespace {

using HangUp = SimLineTest;

// One call a cycle, with the call appearing a second into the cycle.
constexpr const char* kRepeatingCall = R"(
at 1000   connect "ISP"
at 2000   state CONNECTED
at 30000  state DISCONNECTED
at 31000  drop
repeat 40000
)";

TEST_F(HangUp, AcceptedHangUpDisconnectsAtOnceAndDropsShortlyAfter) {
  Start("at 0 connect \"ISP\"\nat 100 state CONNECTED\nat 5000 state AUTHENTICATE\n");
  At(1000);
  const HRASCONN conn = Only();
  EXPECT_EQ(line().HangUp(conn), kRasSuccess);
  EXPECT_EQ(StateOf(line(), conn), RASCS_Disconnected);
  Wait(SimulatedLine::kHangUpDropMs - 1);
  EXPECT_EQ(Listed(line()), std::vector<HRASCONN>{conn});  // still listed while it drops
  EXPECT_EQ(line().HangUp(conn), kRasSuccess);             // again: accepted, drop not delayed
  Wait(1);
  EXPECT_EQ(StateOf(line(), conn), std::nullopt);
  EXPECT_TRUE(Listed(line()).empty());
  EXPECT_EQ(line().HangUp(conn), ERROR_INVALID_HANDLE);
  At(6000);  // the script's later state for the hung-up call does not bring it back
  EXPECT_TRUE(Listed(line()).empty());
}

TEST_F(HangUp, WithoutRepeatTheScriptGoesOnAfterAHangUp) {
  Start("at 0 connect \"ISP\"\nat 5000 connect \"ISP\"\nat 6000 state CONNECTED\n");
  At(100);
  const HRASCONN first = Only();
  ASSERT_EQ(line().HangUp(first), kRasSuccess);
  At(4999);
  EXPECT_TRUE(Listed(line()).empty());
  At(6000);
  const HRASCONN second = Only();
  EXPECT_NE(second, first);
  EXPECT_EQ(StateOf(line(), second), RASCS_Connected);
}

TEST_F(HangUp, ARepeatingScriptStartsItsCycleOverWhenTheHungUpLineHasDropped) {
  Start(kRepeatingCall);
  At(12345);
  const HRASCONN first = Only();
  ASSERT_EQ(line().HangUp(first), kRasSuccess);
  const std::uint64_t gone = 12345 + SimulatedLine::kHangUpDropMs;
  At(gone + 999);
  EXPECT_TRUE(Listed(line()).empty());
  At(gone + 1000);  // the new cycle's call, one second after the line dropped
  const HRASCONN second = Only();
  EXPECT_NE(second, first);
  EXPECT_EQ(StateOf(line(), second), RASCS_OpenPort);
  At(gone + 2000);
  EXPECT_EQ(StateOf(line(), second), RASCS_Connected);
  At(gone + 30000);
  EXPECT_EQ(StateOf(line(), second), RASCS_Disconnected);  // the cycle runs in full from there
}

TEST_F(HangUp, AHangUpJustBeforeTheCycleEndsDoesNotShiftTheNextCycle) {
  Start("at 1000 connect \"ISP\"\nrepeat 40000\n");
  At(39'900);
  const HRASCONN first = Only();
  ASSERT_EQ(line().HangUp(first), kRasSuccess);
  At(40'000 + 999);  // the cycle ended at 40000 on schedule, before the drop was due
  EXPECT_TRUE(Listed(line()).empty());
  At(40'000 + 1000);
  EXPECT_NE(Only(), first);
}

TEST_F(HangUp, RefusedHangUpLeavesTheCallAsItWas) {
  Start(R"(
at 0    connect "ISP"
at 100  state CONNECTED
at 500  inject hangup refuse
at 500  inject hangup 6
)");
  At(500);
  const HRASCONN conn = Only();
  EXPECT_EQ(line().HangUp(conn), kScenarioRefusedHangUp);
  EXPECT_EQ(line().HangUp(conn), 6u);
  At(10000);
  EXPECT_EQ(StateOf(line(), conn), RASCS_Connected);
  EXPECT_EQ(Listed(line()), std::vector<HRASCONN>{conn});
  EXPECT_EQ(line().HangUp(conn), kRasSuccess);  // the refusals were used up
  EXPECT_EQ(StateOf(line(), conn), RASCS_Disconnected);
}

TEST_F(HangUp, TheCycleWaitsWhileAnotherConnectionStaysUp) {
  Start(R"(
at 0     connect "Work"
at 0     connect "Home"
at 20000 drop "Work"
at 20000 drop "Home"
repeat 30000
)");
  At(100);
  std::vector<HRASCONN> both = Listed(line());
  ASSERT_EQ(both.size(), 2u);
  ASSERT_EQ(line().HangUp(both[0]), kRasSuccess);
  At(5000);
  EXPECT_EQ(Listed(line()), std::vector<HRASCONN>{both[1]});  // no new cycle yet
  ASSERT_EQ(line().HangUp(both[1]), kRasSuccess);
  At(5000 + SimulatedLine::kHangUpDropMs);
  std::vector<HRASCONN> next = Listed(line());  // the new cycle connects both at once
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(std::set<HRASCONN>(next.begin(), next.end()).count(both[0]), 0u);
  EXPECT_EQ(std::set<HRASCONN>(next.begin(), next.end()).count(both[1]), 0u);
}

TEST_F(HangUp, HandlesAreNeverReusedAcrossCyclesAndHangUps) {
  Start(R"(
at 0    connect "A"
at 100  connect "B"
at 200  drop "A"
at 300  connect "A"
repeat 500
)");
  std::set<HRASCONN> seen;
  std::vector<HRASCONN> previous;
  int newHandles = 0;
  for (int tick = 1; tick <= 2000; ++tick) {
    At(tick * 50);
    std::vector<HRASCONN> now = Listed(line());
    for (HRASCONN handle : now) {
      EXPECT_NE(handle, 0u);
      bool wasListed = std::find(previous.begin(), previous.end(), handle) != previous.end();
      if (!wasListed) {
        EXPECT_TRUE(seen.insert(handle).second) << "handle " << handle << " came back at " << Now();
        ++newHandles;
      }
    }
    if (tick % 37 == 0 && !now.empty()) {
      EXPECT_EQ(line().HangUp(now.back()), kRasSuccess);
    }
    previous = now;
  }
  EXPECT_GT(newHandles, 300);  // the run went through many cycles and hang-ups
}

}  // namespace
}  // namespace platform::testing_sim
