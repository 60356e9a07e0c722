/*
 * Checks the simulated line's byte counters, from the arithmetic of BytesDelivered up to the
 * values read through QueryValue. The fixture tests start a script, move the clock with At and
 * compare the totals with figures worked out by hand or with BytesDelivered itself. Together they
 * pin down that bytes accrue while a call is connected, that totals carry over from one cycle to
 * the next, and that reading a counter does not change it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sim/traffic.h"
#include "tests/platform/sim/sim_fixture.h"

namespace platform::testing_sim {
namespace {

using Counters = SimLineTest;

// A burst of 0 or 1000 spreads the bytes evenly over the second. Otherwise they arrive within the
// first burst milliseconds: at 2000 B/s with burst 300, 150 ms gives half, 1000, and from 300 to
// 999 ms the total rests at 2000. Fractions are cut off, so 7 * 1 / 3 gives 2. In the last row
// rate times elapsed is 10^21, too large for 64 bits, although the result fits.
TEST(Traffic, BurstsDeliverEachSecondsBytesEarlyInThatSecond) {
  const struct {
    std::uint64_t rate, burst, elapsed, bytes;
  } table[] = {
      {2000, 0, 0, 0},
      {2000, 0, 1, 2},
      {2000, 0, 999, 1998},
      {2000, 0, 1000, 2000},
      {2000, 1000, 1500, 3000},
      {2000, 300, 150, 1000},
      {2000, 300, 300, 2000},
      {2000, 300, 999, 2000},
      {2000, 300, 1150, 3000},
      {7, 3, 1, 2},
      {7, 3, 2, 4},
      {1, 0, 999, 0},
      {1'000'000'000, 0, 1'000'000'000'000, 1'000'000'000'000'000'000},
  };
  for (const auto& row : table) {
    EXPECT_EQ(BytesDelivered(row.rate, row.burst, row.elapsed), row.bytes)
        << row.rate << " B/s, burst " << row.burst << ", " << row.elapsed << " ms";
  }
}

TEST_F(Counters, QueryValueFollowsTheRegistryConventions) {
  Start("at 0 connect \"ISP\"\nat 0 state CONNECTED\nat 0 rate tx=258\n");
  At(1000);  // 258 bytes sent: 0x0102, so the byte order shows
  std::uint8_t buffer[12];
  std::memset(buffer, 0xEE, sizeof buffer);
  // One byte short of the 8-byte value: the call fails but still reports the size needed.
  std::uint32_t size = 7;
  EXPECT_EQ(line().QueryValue(kBytesXmit, buffer, &size), kStatMoreData);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(buffer[0], 0xEE) << "nothing is copied into a buffer that is too small";

  // A null buffer asks for the size alone, so a size of 0 going in is no error.
  size = 0;
  EXPECT_EQ(line().QueryValue(kBytesXmit, nullptr, &size), kStatSuccess);
  EXPECT_EQ(size, 8u);
  size = sizeof buffer;
  EXPECT_EQ(line().QueryValue(kBytesXmit, buffer, &size), kStatSuccess);
  EXPECT_EQ(size, 8u);
  // The value is little-endian, and the four bytes past it must keep their fill.
  const std::uint8_t expected[12] = {0x02, 0x01, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(std::memcmp(buffer, expected, sizeof buffer), 0);

  EXPECT_EQ(line().QueryValue("Dial-Up Adapter\\Nothing", buffer, &size), kStatFileNotFound);
  EXPECT_EQ(line().QueryValue(kBytesXmit, buffer, nullptr), SimulatedLine::kStatInvalidParameter);
  // Closing makes even size queries fail. Opening a wrong key does not help; opening the right one
  // restores access.
  line().Close();
  size = sizeof buffer;
  EXPECT_EQ(line().QueryValue(kBytesXmit, buffer, &size), kStatFileNotFound);
  EXPECT_EQ(line().QueryValue(kBytesXmit, nullptr, &size), kStatFileNotFound);
  EXPECT_EQ(line().Open("PerfStats\\Other"), kStatFileNotFound);
  EXPECT_EQ(line().QueryValue(kBytesRecvd, nullptr, &size), kStatFileNotFound);
  EXPECT_EQ(line().Open(kStatsKey), kStatSuccess);
  EXPECT_EQ(line().QueryValue(kBytesRecvd, nullptr, &size), kStatSuccess);
}

TEST_F(Counters, GrowWithTheRatesOnlyWhileConnected) {
  Start(R"(
at 0     connect "ISP"
at 0     rate tx=2000 rx=12000
at 1000  state CONNECTED
at 3000  rate rx=500
at 4000  state DISCONNECTED
at 5000  drop
repeat 10000
)");
  const struct {
    std::uint64_t at, xmit, recvd;
  } table[] = {
      {999, 0, 0},  // rates set, not on line yet
      {1000, 0, 0},         {1500, 1000, 6000},
      {3000, 4000, 24000},  {3500, 5000, 24250},  // only the received rate changed
      {4000, 6000, 24500},  {4999, 6000, 24500},  // disconnected: still
      {9999, 6000, 24500},                        // dropped
      {11500, 7000, 30500},  // the next cycle's call adds to the totals, at the script's rates
  };
  // At 3500 the received total is 24000 plus half a second at 500 B/s, 24250. The second cycle
  // connects at 11000, so 11500 adds 1000 sent and, at 12000 B/s again, 6000 received.
  for (const auto& row : table) {
    At(row.at);
    EXPECT_EQ(Counter(line(), kBytesXmit), row.xmit) << "at " << row.at;
    EXPECT_EQ(Counter(line(), kBytesRecvd), row.recvd) << "at " << row.at;
  }
}

TEST_F(Counters, BurstsLeaveQuietGapsTheTrafficLightsCanShow) {
  Start("at 0 connect \"ISP\"\nat 0 state CONNECTED\nat 0 rate tx=1000 rx=1000\nat 0 burst tx=200 rx=500\n");
  std::uint64_t lastX = 0, lastR = 0;
  int movedX = 0, movedR = 0;
  for (int tick = 1; tick <= 100; ++tick) {  // 10 s sampled every 100 ms
    At(tick * 100);
    std::uint64_t x = Counter(line(), kBytesXmit), r = Counter(line(), kBytesRecvd);
    movedX += x != lastX;
    movedR += r != lastR;
    lastX = x;
    lastR = r;
  }
  // In each second the sent total moves at the samples 100 and 200 ms in, and the received total
  // at the five up to 500 ms, over ten seconds.
  EXPECT_EQ(movedX, 20);  // two of each ten samples
  EXPECT_EQ(movedR, 50);
  EXPECT_EQ(lastX, 10000u);
  EXPECT_EQ(lastR, 10000u);
}

TEST_F(Counters, TotalsDoNotDependOnHowOftenTheyAreRead) {
  const char* script = R"(
at 0     connect "A"
at 0     connect "B"
at 10    state CONNECTED "A"
at 10    rate tx=333 rx=7777 "A"
at 10    burst 130 "A"
at 20    state CONNECTED "B"
at 20    rate tx=1 rx=3 "B"
at 9000  state DISCONNECTED "A"
at 9100  drop "A"
repeat 20000
)";
  Start(script);
  for (std::uint64_t t = 0; t <= 600'000; t += 70) {
    At(t);
    (void)Counter(line(), kBytesXmit);
  }
  At(600'000);
  const std::uint64_t oftenX = Counter(line(), kBytesXmit), oftenR = Counter(line(), kBytesRecvd);

  // The second run starts from zero on the same script and jumps straight to the end, passing all
  // 30 cycles in one step.
  At(0);
  Start(script);
  At(600'000);
  EXPECT_EQ(Counter(line(), kBytesXmit), oftenX);
  EXPECT_EQ(Counter(line(), kBytesRecvd), oftenR);
  // 30 cycles of A's 8990 ms at its rate, and B's 19980 ms, all exact.
  EXPECT_EQ(oftenX, 30 * (BytesDelivered(333, 130, 8990) + BytesDelivered(1, 0, 19980)));
  // A is connected from 10 to 9000 and B from 20 to the cycle's end at 20000. Each call is rounded
  // down by itself: B sends 19 bytes a cycle, 570 in all, where one unbroken count would reach
  // 599.
  EXPECT_EQ(oftenR, 30 * (BytesDelivered(7777, 130, 8990) + BytesDelivered(3, 0, 19980)));
}

TEST_F(Counters, AHungUpCallStopsCounting) {
  Start("at 0 connect \"ISP\"\nat 0 state CONNECTED\nat 0 rate tx=100 rx=100\n");
  At(2000);
  ASSERT_EQ(line().HangUp(Only()), kRasSuccess);
  At(60000);
  // Two seconds at 100 B/s. The script never disconnects the call, so the hang-up alone has to
  // stop the count.
  EXPECT_EQ(Counter(line(), kBytesXmit), 200u);
  EXPECT_EQ(Counter(line(), kBytesRecvd), 200u);
}

}  // namespace
}  // namespace platform::testing_sim
