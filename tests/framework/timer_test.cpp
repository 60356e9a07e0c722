// Timer semantics on the manual clock: starting a running timer keeps its period,
// starting a stopped one begins a full interval, a stopped timer never fires, and timers
// due together fire by due time and then in creation order.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/timer.h"
#include "tests/framework/test_support.h"

namespace fwtest {
namespace {

class Timers : public HeadlessTest {
 protected:
  // A timer whose ticks are traced as "name@time"; `extra` runs after the trace entry.
  fw::Timer& Make(const std::string& name, unsigned interval, bool enabled,
                  std::function<void()> extra = {}) {
    timers_.push_back(std::make_unique<fw::Timer>(app.Timers(), name, interval, enabled));
    timers_.back()->OnTimer = [this, name, extra] {
      trace.push_back(name + "@" + std::to_string(host.Now()));
      if (extra) extra();
    };
    return *timers_.back();
  }

 private:
  std::vector<std::unique_ptr<fw::Timer>> timers_;
};

TEST_F(Timers, StartingARunningTimerKeepsItsPeriod) {
  fw::Timer& t = Make("T", 1000, true);
  host.Advance(700);
  t.SetEnabled(true);
  t.SetInterval(1000);
  host.Advance(1300);
  EXPECT_EQ(trace, (Trace{"T@1000", "T@2000"}));
}

// A fast timer that starts a slow one at every tick, as the status tracking does with
// the clock: the clock still ticks once a period, from its first start.
TEST_F(Timers, AStartAtEveryTickOfAnotherTimerDoesNotHoldItBack) {
  fw::Timer& clock = Make("Clock", 1000, false);
  fw::Timer& tracker = Make("Tracker", 100, true, [&] { clock.SetEnabled(true); });
  host.Advance(3500);
  tracker.SetEnabled(false);
  Trace clockTicks;
  for (const std::string& e : trace)
    if (e.rfind("Clock", 0) == 0) clockTicks.push_back(e);
  EXPECT_EQ(clockTicks, (Trace{"Clock@1100", "Clock@2100", "Clock@3100"}));
}

TEST_F(Timers, StartingAStoppedTimerBeginsAFullInterval) {
  fw::Timer& t = Make("T", 500, false);
  host.Advance(300);
  t.SetEnabled(true);
  host.Advance(499);
  EXPECT_EQ(trace, Trace{});
  host.Advance(1);
  EXPECT_EQ(trace, Trace{"T@800"});
  host.Advance(200);  // 1000
  t.SetEnabled(false);
  host.Advance(250);
  t.SetEnabled(true);
  host.Advance(1000);
  EXPECT_EQ(trace, (Trace{"T@800", "T@1750", "T@2250"}));
}

TEST_F(Timers, AStoppedTimerNeverFires) {
  fw::Timer& never = Make("Never", 100, false);
  fw::Timer& stoppedEarly = Make("StoppedEarly", 100, true);
  fw::Timer* victim = nullptr;
  // The stopper is older, so at 300 ms it runs first and stops the victim due with it.
  Make("Stopper", 300, true, [&] { victim->SetEnabled(false); });
  victim = &Make("Victim", 100, true);
  host.Advance(99);
  stoppedEarly.SetEnabled(false);
  host.Advance(901);
  EXPECT_EQ(trace, (Trace{"Victim@100", "Victim@200", "Stopper@300", "Stopper@600", "Stopper@900"}));
  EXPECT_FALSE(never.Enabled());
  EXPECT_FALSE(victim->Enabled());
}

TEST_F(Timers, TimersDueTogetherFireInCreationOrder) {
  Make("C", 1000, true);
  Make("B", 250, true);
  Make("A", 500, true);
  host.Advance(1000);
  EXPECT_EQ(trace, (Trace{"B@250", "B@500", "A@500", "B@750", "C@1000", "B@1000", "A@1000"}));
}

// After a handler blocked, the overdue timers fire by their due time, which here is not
// their creation order, and those due at the same time by creation.
TEST_F(Timers, OverdueTimersFireByDueTimeThenCreation) {
  Make("T1", 500, true);
  Make("T2", 200, true);
  bool slept = false;
  Make("T3", 100, true, [&] {
    if (!slept) host.Sleep(1000), slept = true;
  });
  host.Advance(1300);
  EXPECT_EQ(trace, (Trace{"T3@100", "T2@1100", "T3@1100", "T1@1100", "T3@1200", "T2@1300", "T3@1300"}));
}

TEST_F(Timers, ASeventyMillisecondTimerTicksFourteenTimesInOneSecond) {
  Make("Timer1", 70, true);
  host.Advance(1000);
  Trace expected;
  for (int i = 1; i <= 14; ++i) expected.push_back("Timer1@" + std::to_string(70 * i));
  EXPECT_EQ(trace, expected);
}

TEST_F(Timers, ATimerRestartedInItsOwnHandlerBeginsAFullIntervalFromThere) {
  fw::Timer* self = nullptr;
  int ticks = 0;
  self = &Make("T", 100, true, [&] {
    if (++ticks != 2) return;
    host.Sleep(30);  // the restart happens at 230 ms
    self->SetEnabled(false);
    self->SetEnabled(true);
  });
  host.Advance(500);
  EXPECT_EQ(trace, (Trace{"T@100", "T@200", "T@330", "T@430"}));
}

TEST_F(Timers, ATimerThatStopsItselfDoesNotFireAgainUntilStarted) {
  fw::Timer* self = nullptr;
  self = &Make("T", 100, true, [&] { self->SetEnabled(false); });
  host.Advance(1000);
  EXPECT_EQ(trace, Trace{"T@100"});
  self->SetEnabled(true);
  host.Advance(150);
  EXPECT_EQ(trace, (Trace{"T@100", "T@1100"}));
}

TEST_F(Timers, ANewIntervalSetInTheHandlerTakesEffectFromThere) {
  fw::Timer* self = nullptr;
  self = &Make("T", 100, true, [&] { self->SetInterval(250); });
  host.Advance(700);
  EXPECT_EQ(trace, (Trace{"T@100", "T@350", "T@600"}));
}

// A host that wakes only at NextWake(): the slower timers ride on the fastest one's ticks,
// never before they are due, late by less than its interval, and each keeps its own count.
TEST(TimerWakeups, SlowerTimersRideOnTheFastestTimersTicks) {
  std::uint64_t now = 0;
  fw::Scheduler timers([&] { return now; }, {}, [](const std::function<void()>& f) { f(); });
  struct Seen {
    std::vector<std::uint64_t> at;
  } beacon, status, clock;
  fw::Timer timer1(timers, "Timer1", 70, true);
  fw::Timer timer3(timers, "Timer3", 100, true);
  fw::Timer timer4(timers, "Timer4", 1000, true);
  timer1.OnTimer = [&] { beacon.at.push_back(now); };
  timer3.OnTimer = [&] { status.at.push_back(now); };
  timer4.OnTimer = [&] { clock.at.push_back(now); };
  int wakeups = 0;
  while (now < 7000) {
    const auto next = timers.NextWake();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->period, 70u);
    now = next->due;
    ++wakeups;
    timers.RunDue();
  }
  EXPECT_EQ(wakeups, 100);
  EXPECT_EQ(beacon.at.size(), 100u);
  ASSERT_EQ(status.at.size(), 70u);
  ASSERT_EQ(clock.at.size(), 7u);
  for (std::size_t i = 0; i < status.at.size(); ++i) {
    const std::uint64_t due = 100 * (i + 1);
    EXPECT_GE(status.at[i], due);
    EXPECT_LT(status.at[i], due + 70);
  }
  for (std::size_t i = 0; i < clock.at.size(); ++i) {
    const std::uint64_t due = 1000 * (i + 1);
    EXPECT_GE(clock.at[i], due);
    EXPECT_LT(clock.at[i], due + 70);
  }
  // With the fastest timer stopped, the next one down sets the wake-ups.
  timer1.SetEnabled(false);
  const auto next = timers.NextWake();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->due, 7100u);
  EXPECT_EQ(next->period, 100u);
  timer3.SetEnabled(false);
  timer4.SetEnabled(false);
  EXPECT_FALSE(timers.NextWake());
}

}  // namespace
}  // namespace fwtest
