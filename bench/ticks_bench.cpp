// The per-tick handlers on the headless window: what each timer tick of the monitor costs
// on line (and Timer2 while seeking), and how many heap allocations it makes. The handlers
// run alone, with every timer stopped, while the simulated line's clock moves on by the
// timer's interval, so the figures hold the handler's own work and nothing of the host's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/alloc_count.h"
#include "bench/headless_window.h"
#include "platform/linux/sysfs_stat_key.h"

namespace bench {
namespace {

// Allocations per tick of the last run of each benchmark, for the summary after the runs.
std::map<std::string, double>& AllocsPerTick() {
  static std::map<std::string, double> results;
  return results;
}

// Runs `tick` once per iteration after moving the line's clock on by `stepMs`, and records
// the allocations it made.
template <class Tick>
void RunTicks(benchmark::State& state, const char* name, HeadlessWindow& w, std::uint64_t stepMs, Tick tick) {
  // A few ticks first, so caches that fill once (a first change of each picture) are full.
  for (int i = 0; i < 20; ++i) {
    w.lineAheadMs += stepMs;
    tick();
  }
  const std::uint64_t before = AllocationCount();
  for (auto _ : state) {
    w.lineAheadMs += stepMs;
    tick();
  }
  const double perTick =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  state.counters["allocs/tick"] = perTick;
  AllocsPerTick()[name] = perTick;
}

// A window whose call is on line with every timer stopped, or a failure reported to `state`.
bool OnLine(benchmark::State& state, HeadlessWindow& w) {
  if (!w.WaitOnLine(30000)) {
    state.SkipWithError("the simulated call never came on line");
    return false;
  }
  w.StopTimers();
  return true;
}

void BM_Timer1Timer_CountersMoving(benchmark::State& state) {
  HeadlessWindow w(OnLineScript(10000, 10000));
  if (!OnLine(state, w)) return;
  const std::uint64_t playsBefore = w.cues.plays;
  RunTicks(state, "Timer1Timer_CountersMoving", w, 70, [&] { w.form->Monitor().Timer1Timer(); });
  // Both counters move at every tick, so each tick starts the click twice.
  state.counters["cues/tick"] =
      static_cast<double>(w.cues.plays - playsBefore) / static_cast<double>(state.iterations() + 20);
}
BENCHMARK(BM_Timer1Timer_CountersMoving);

void BM_Timer1Timer_CountersStill(benchmark::State& state) {
  HeadlessWindow w(OnLineScript(0, 0));
  if (!OnLine(state, w)) return;
  RunTicks(state, "Timer1Timer_CountersStill", w, 70, [&] { w.form->Monitor().Timer1Timer(); });
}
BENCHMARK(BM_Timer1Timer_CountersStill);

// The same tick on the kernel's counters of the loopback interface, read from the kept-open
// sysfs files as the program reads its dial-up interface.
void BM_Timer1Timer_SysfsLoopback(benchmark::State& state) {
  platform::SysfsStatKey sysfs({[] { return 1u; }, [] { return std::vector<std::string>{"lo"}; }});
  HeadlessWindow w(OnLineScript(0, 0), &sysfs);
  if (!OnLine(state, w)) return;
  RunTicks(state, "Timer1Timer_SysfsLoopback", w, 70, [&] { w.form->Monitor().Timer1Timer(); });
}
BENCHMARK(BM_Timer1Timer_SysfsLoopback);

void BM_Timer3Timer_OnLine(benchmark::State& state) {
  HeadlessWindow w(OnLineScript(10000, 10000));
  if (!OnLine(state, w)) return;
  RunTicks(state, "Timer3Timer_OnLine", w, 100, [&] { w.form->Monitor().Timer3Timer(); });
}
BENCHMARK(BM_Timer3Timer_OnLine);

void BM_Timer4Timer_OnLine(benchmark::State& state) {
  HeadlessWindow w(OnLineScript(10000, 10000));
  if (!OnLine(state, w)) return;
  RunTicks(state, "Timer4Timer_OnLine", w, 1000, [&] { w.form->Monitor().Timer4Timer(); });
}
BENCHMARK(BM_Timer4Timer_OnLine);

// Seeking on an empty line: every 1.5 s the connections are listed into a heap buffer that
// goes back before the handler returns.
void BM_Timer2Timer_Seeking(benchmark::State& state) {
  HeadlessWindow w("");
  w.StopTimers();
  RunTicks(state, "Timer2Timer_Seeking", w, 1500, [&] { w.form->Monitor().Timer2Timer(); });
}
BENCHMARK(BM_Timer2Timer_Seeking);

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The tick that runs every 70 ms for a whole call must not touch the heap, and neither
  // must the 100 ms status tick; the others are reported as they are.
  int failures = 0;
  std::printf("\nheap allocations per tick:\n");
  for (const auto& [name, perTick] : bench::AllocsPerTick()) {
    const bool mustBeZero =
        name.find("Timer1Timer") != std::string::npos || name.find("Timer3Timer") != std::string::npos;
    const bool bad = mustBeZero && perTick != 0.0;
    failures += bad ? 1 : 0;
    std::printf("  %-34s %8.3f%s\n", name.c_str(), perTick, bad ? "  <- must be 0" : "");
  }
  return failures == 0 ? 0 : 1;
}
