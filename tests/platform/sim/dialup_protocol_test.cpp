/*
 * Exercises the calls by which a dial-up monitor lists connections, reads their states and hangs
 * on to their handles. Each test starts a script, sets the clock with At, then calls
 * EnumConnections or GetConnectStatus directly, or through the fixture's helpers when the buffer
 * protocol is not the point. The buffer size is passed in and out through one variable, so the
 * order of calls within a test matters: a later call often uses the size an earlier one left
 * behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/platform/sim/sim_fixture.h"

namespace platform::testing_sim {
namespace {

constexpr std::uint32_t kEntry = sizeof(RASCONNA);

// A state line without a name goes to the connection made last, so from 100 on the unnamed ones
// reach "Home" while "Work" has to be named.
constexpr const char* kTwoLines = R"(
at 0    connect "Work"
at 0    state PORT_OPENED
at 100  connect "Home"
at 200  state CONNECTED "Work"
at 200  state AUTHENTICATE
at 300  state 18
at 300  state -7 "Work"
at 400  drop "Work"
)";

using DialUpProtocol = SimLineTest;

TEST_F(DialUpProtocol, TwoConnectionsNeedTheSecondCallWithTheSizeAskedFor) {
  Start(kTwoLines);
  At(150);
  std::vector<RASCONNA> block(3);
  // The fill pattern shows which bytes the line has written. The third entry is a guard that
  // neither call may touch.
  std::memset(block.data(), 0xAB, block.size() * kEntry);
  block[0].dwSize = kEntry;
  // Claims room for one entry although the block holds three, which forces the failure that
  // reports the real need.
  std::uint32_t cb = kEntry;
  std::uint32_t count = 0;
  EXPECT_EQ(line().EnumConnections(block.data(), &cb, &count), ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(cb, 2 * kEntry);
  EXPECT_EQ(block[0].hrasconn, 0xABABABABu) << "nothing is written when the block is too small";

  // cb now holds the two entries' size from the failed call, so the same arguments succeed.
  EXPECT_EQ(line().EnumConnections(block.data(), &cb, &count), kRasSuccess);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(cb, 2 * kEntry);
  EXPECT_STREQ(block[0].szEntryName, "Work");
  EXPECT_STREQ(block[1].szEntryName, "Home");
  EXPECT_EQ(block[1].dwSize, kEntry);
  EXPECT_NE(block[0].hrasconn, 0u);
  EXPECT_NE(block[0].hrasconn, block[1].hrasconn);
  EXPECT_EQ(block[2].dwSize, 0xABABABABu) << "the line wrote past the entries it listed";
}

TEST_F(DialUpProtocol, StateCommandsReachTheNamedOrTheLastConnection) {
  Start(kTwoLines);
  At(100);
  std::vector<HRASCONN> handles = Listed(line());
  ASSERT_EQ(handles.size(), 2u);
  const HRASCONN work = handles[0], home = handles[1];
  EXPECT_EQ(StateOf(line(), work), RASCS_PortOpened);
  EXPECT_EQ(StateOf(line(), home), RASCS_OpenPort);  // a new connection starts opening its port
  At(200);
  EXPECT_EQ(StateOf(line(), work), RASCS_Connected);
  EXPECT_EQ(StateOf(line(), home), RASCS_Authenticate);
  // The last millisecond before the drop at 400, where "Work" must still answer.
  At(399);
  EXPECT_EQ(StateOf(line(), work), -7);  // values the monitor does not know pass through
  EXPECT_EQ(StateOf(line(), home), RASCS_Projected);
  At(400);
  EXPECT_EQ(StateOf(line(), work), std::nullopt);
  EXPECT_EQ(Listed(line()), std::vector<HRASCONN>{home});
}

TEST_F(DialUpProtocol, InjectedResultsComeOnceEachInScriptOrder) {
  Start(R"(
at 0   connect "Work"
at 0   connect "Home"
at 50  inject enum 603
at 50  inject enum 5
)");
  std::vector<RASCONNA> block(4);
  block[0].dwSize = kEntry;
  std::uint32_t cb = 4 * kEntry;  // room enough: the injected 603 is reported anyway
  std::uint32_t count = 0;
  EXPECT_EQ(line().EnumConnections(block.data(), &cb, &count), kRasSuccess);
  At(50);
  cb = 4 * kEntry;
  // Both injections fall due at 50 and are used up one per call, 603 first and then 5, after which
  // the real list comes back.
  EXPECT_EQ(line().EnumConnections(block.data(), &cb, &count), ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(cb, 2 * kEntry);
  EXPECT_EQ(line().EnumConnections(block.data(), &cb, &count), 5u);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(line().EnumConnections(block.data(), &cb, &count), kRasSuccess);
  EXPECT_EQ(count, 2u);
}

TEST_F(DialUpProtocol, InjectedTooSmallOnAnEmptyLineAsksForOneEntry) {
  Start("at 10 inject enum 603\n");
  At(10);
  RASCONNA entry{};
  entry.dwSize = kEntry;
  std::uint32_t cb = kEntry;
  // Starts at 7 so that the 0 expected below must have been written by the call.
  std::uint32_t count = 7;
  EXPECT_EQ(line().EnumConnections(&entry, &cb, &count), ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(cb, kEntry);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(line().EnumConnections(&entry, &cb, &count), kRasSuccess);
  EXPECT_EQ(count, 0u);
}

TEST_F(DialUpProtocol, UnusedInjectionsAreForgottenWhenTheCycleStartsOver) {
  Start("at 10 inject enum 5\nrepeat 1000\n");
  At(1005);  // the injection of the first cycle was never used; the second cycle's is not due
  EXPECT_TRUE(Listed(line()).empty());
  At(1010);
  RASCONNA entry{};
  entry.dwSize = kEntry;
  std::uint32_t cb = kEntry, count = 0;
  EXPECT_EQ(line().EnumConnections(&entry, &cb, &count), 5u);
  // Success here shows that a single result was pending; had the first cycle's injection been
  // kept, a second 5 would come back.
  EXPECT_EQ(line().EnumConnections(&entry, &cb, &count), kRasSuccess);
}

TEST_F(DialUpProtocol, MalformedCallsAreRejectedAsTheServiceWould) {
  Start("at 0 connect \"Work\"\n");
  const HRASCONN work = Only();
  RASCONNA entry{};
  std::uint32_t cb = kEntry, count = 0;
  entry.dwSize = 400;
  EXPECT_EQ(line().EnumConnections(&entry, &cb, &count), SimulatedLine::kErrorInvalidSize);
  // The size is put right first, so that the missing pointers are what gets refused.
  entry.dwSize = kEntry;
  EXPECT_EQ(line().EnumConnections(&entry, nullptr, &count), SimulatedLine::kErrorInvalidParameter);
  EXPECT_EQ(line().EnumConnections(&entry, &cb, nullptr), SimulatedLine::kErrorInvalidParameter);
  // No block and no room is a valid way to ask for the size, unlike a missing cb or count.
  cb = 0;
  EXPECT_EQ(line().EnumConnections(nullptr, &cb, &count), ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(cb, kEntry);

  RASCONNSTATUSA status{};
  status.dwSize = 159;
  EXPECT_EQ(line().GetConnectStatus(work, &status), SimulatedLine::kErrorInvalidSize);
  EXPECT_EQ(line().GetConnectStatus(work, nullptr), SimulatedLine::kErrorInvalidParameter);
  status.dwSize = sizeof(RASCONNSTATUSA);
  EXPECT_EQ(line().GetConnectStatus(0, &status), ERROR_INVALID_HANDLE);
  EXPECT_EQ(line().GetConnectStatus(work + 1000, &status), ERROR_INVALID_HANDLE);
  // The same structure is accepted with the listed handle, so the two refusals above were about
  // the handles.
  EXPECT_EQ(line().GetConnectStatus(work, &status), kRasSuccess);
  EXPECT_STREQ(status.szDeviceType, "modem");
}

TEST_F(DialUpProtocol, AClockThatStepsBackIsHeldUntilItCatchesUp) {
  // Script times count from Start, so the call connects at 1500 and drops at 1600 on this clock.
  At(1000);
  Start("at 0 connect \"Work\"\nat 500 state CONNECTED\nat 600 drop\n");
  At(1500);
  const HRASCONN work = Only();
  EXPECT_EQ(StateOf(line(), work), RASCS_Connected);
  // The line stays at 1500, the latest time it has seen. Followed literally, 1200 would be 200 ms
  // into the script, before the CONNECTED line.
  At(1200);
  EXPECT_EQ(StateOf(line(), work), RASCS_Connected);  // not back to OPEN_PORT
  At(1599);
  EXPECT_EQ(StateOf(line(), work), RASCS_Connected);
  At(1600);
  EXPECT_EQ(StateOf(line(), work), std::nullopt);
}

TEST_F(DialUpProtocol, ConnectionsLeftAtTheEndOfACycleVanishWithIt) {
  Start("at 0 connect \"Work\"\nat 10 state CONNECTED\nrepeat 1000\n");
  At(999);
  const HRASCONN first = Only();
  EXPECT_EQ(StateOf(line(), first), RASCS_Connected);
  // The script has no drop, so the end of the cycle removes the first call. The next cycle's
  // connect at 0 runs at this same instant, giving a new handle that is still opening its port
  // until 1010.
  At(1000);
  const HRASCONN second = Only();
  EXPECT_NE(second, first);
  EXPECT_EQ(StateOf(line(), first), std::nullopt);
  EXPECT_EQ(StateOf(line(), second), RASCS_OpenPort);
}

}  // namespace
}  // namespace platform::testing_sim
