// The traffic tick runs every 70 ms for as long as a call lasts; it takes nothing from the
// heap. This binary counts every allocation, so it holds this one test alone.
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/monitor/rig.h"

namespace {
std::atomic<long> g_allocations{0};
}

// GCC pairs the inlined malloc with the library's delete and warns; these two do match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace monitor_test {
namespace {

using namespace platform;

TEST_F(MonitorTest, TrafficTickTakesNoHeapMemory) {
  rig->stats.SetCounter(kBytesXmit, 1, 8);
  rig->stats.SetCounter(kBytesRecvd, 2, 8);
  rig->monitor.Timer1Timer();  // the first tick stores the values
  // Steady counters, so the recording cue player (which does allocate) is not called.
  const long before = g_allocations;
  for (int i = 0; i < 50; ++i) rig->monitor.Timer1Timer();
  EXPECT_EQ(g_allocations - before, 0);
  EXPECT_GE(rig->stats.Queries(), 4u * 51) << "the counters really were read";
}

}  // namespace
}  // namespace monitor_test
