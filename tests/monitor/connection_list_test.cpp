// Listing the connections: the one growth, the error box, and the memory behind the list.
#include <cstdlib>

#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;

// Heap memory that can be limited, and that counts the blocks still out.
std::size_t g_limit = SIZE_MAX;
int g_live = 0;
monitor::ListMemory CountedMemory() {
  return {[](void* block, std::size_t bytes) -> void* {
            if (bytes > g_limit) return nullptr;
            void* p = std::realloc(block, bytes);
            if (p && !block) ++g_live;
            return p;
          },
          [](void* block) {
            --g_live;
            std::free(block);
          }};
}

struct EnumRow {
  const char* name;
  int connections;
  std::vector<std::pair<std::uint32_t, std::optional<std::uint32_t>>> forced;  // result, size reported
  std::size_t limit;                                                           // memory available
  std::uint32_t result;
  std::size_t listed;
  std::size_t calls;
  int boxes;
};
void PrintTo(const EnumRow& row, std::ostream* os) {
  *os << row.name;
}

class Enumeration : public MonitorTest, public ::testing::WithParamInterface<EnumRow> {};

TEST_P(Enumeration, Outcome) {
  const EnumRow& row = GetParam();
  std::vector<HRASCONN> conns;
  for (int i = 0; i < row.connections; ++i) conns.push_back(rig->ras.Add());
  for (const auto& [result, size] : row.forced) rig->ras.ForceEnum(result, size);
  g_limit = row.limit;
  g_live = 0;
  rig->monitor.UseListMemory(CountedMemory());
  {
    monitor::ConnectionList list(CountedMemory());
    EXPECT_EQ(rig->monitor.EnumerateConnections(list), row.result);
    ASSERT_EQ(list.Size(), row.listed);
    for (std::size_t i = 0; i < list.Size(); ++i) EXPECT_EQ(list.Handle(i), conns[i]) << "in list order";
  }
  g_limit = SIZE_MAX;
  EXPECT_EQ(g_live, 0) << "the block goes back on every path";
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::Enum), row.calls);
  EXPECT_EQ(rig->ras.protocolErrors, 0) << "the first dwSize is 412 at every call";
  EXPECT_EQ(static_cast<int>(rig->host.ShownBoxes().size()), row.boxes);
  for (const auto& box : rig->host.ShownBoxes()) {
    EXPECT_EQ(box.text, "Error alocating memory");
    EXPECT_EQ(box.caption, "Quorvane");
    EXPECT_EQ(box.flags, 16u);
  }
  if (row.calls == 2) {
    EXPECT_EQ(rig->ras.Calls()[1].cbIn, rig->ras.Calls()[0].cbOut) << "grown to the size asked";
  }
}

constexpr std::size_t kAny = SIZE_MAX;
INSTANTIATE_TEST_SUITE_P(
    Outcomes, Enumeration,
    ::testing::Values(EnumRow{"None", 0, {}, kAny, 0, 0, 1, 0}, EnumRow{"One", 1, {}, kAny, 0, 1, 1, 0},
                      EnumRow{"ThreeAfterGrowth", 3, {}, kAny, 0, 3, 2, 0},
                      EnumRow{"TooSmallTwice", 1, {{603, {}}, {603, {}}}, kAny, 603, 0, 2, 0},
                      EnumRow{"ErrorFirst", 1, {{711, {}}}, kAny, 711, 0, 1, 1},
                      EnumRow{"ErrorSecond", 1, {{603, {}}, {711, {}}}, kAny, 711, 0, 2, 0},
                      EnumRow{"GrowthFails", 3, {}, 412, 8, 0, 1, 0},
                      EnumRow{"NoMemoryAtAll", 1, {}, 100, 8, 0, 0, 0},
                      // A service that asks for less than one entry: the block is kept, nothing is read.
                      EnumRow{"AsksForLess", 1, {{603, 100}}, kAny, 603, 0, 2, 0}),
    [](const ::testing::TestParamInfo<EnumRow>& row) { return std::string(row.param.name); });

TEST_F(MonitorTest, CountBeyondWhatTheBlockHoldsIsNotBelieved) {
  const HRASCONN conn = rig->ras.Add();
  rig->ras.claimedCount = 50;
  monitor::ConnectionList list(monitor::HeapMemory());
  EXPECT_EQ(rig->monitor.EnumerateConnections(list), 0u);
  EXPECT_THAT(std::vector<HRASCONN>{list.Handle(0)}, ElementsAre(conn));
  EXPECT_EQ(list.Size(), 1u) << "one 412-byte block holds one entry";
}

// While the error box is open, timers go on firing; a tick that meets the error again
// fails quietly instead of stacking a second box on the first.
TEST_F(MonitorTest, OneErrorBoxAtATime) {
  for (int i = 0; i < 3; ++i) rig->ras.ForceEnum(711);
  rig->whileBoxOpen = [&] { rig->Advance(3100); };  // two further looks under the box
  rig->Advance(1500);
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::Enum), 3u);
  EXPECT_EQ(rig->host.ShownBoxes().size(), 1u);
  EXPECT_EQ(rig->deepestBox, 1);
  EXPECT_EQ(monitor::state.seeking, 1) << "the failed looks change nothing";
  EXPECT_EQ(rig->Running(), "2");

  // Once the box is closed, the next failing look opens a box again.
  rig->whileBoxOpen = nullptr;
  rig->ras.ForceEnum(711);
  const std::uint64_t now = rig->host.Now();
  rig->Advance(6000 - now);
  EXPECT_EQ(rig->host.ShownBoxes().size(), 2u);
}

// A look that succeeds under the box takes the connection; the failed look that opened the
// box then does nothing more.
TEST_F(MonitorTest, ConnectionFoundUnderTheErrorBoxIsTracked) {
  rig->ras.ForceEnum(711);
  const HRASCONN conn = Connect({RASCS_PortOpened});
  rig->whileBoxOpen = [&] { rig->Advance(1600); };
  rig->Advance(1500);
  EXPECT_EQ(monitor::state.watchedConn, conn);
  EXPECT_EQ(monitor::state.seeking, 0);
  EXPECT_EQ(rig->Running(), "3");
  EXPECT_EQ(rig->Label3.Caption(), "PORT OPENED");
  EXPECT_EQ(rig->cues.Count("Dial.wav"), 1);
}

}  // namespace
}  // namespace monitor_test
