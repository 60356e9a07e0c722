// A handler that blocks holds up every timer: afterwards each overdue timer fires once,
// never a burst, so counts kept by ticks fall behind the wall clock. A message box runs a
// nested loop, so timers go on firing while it is open.
#include <algorithm>
#include <memory>

#include "framework/timer.h"
#include "tests/framework/test_support.h"

namespace fwtest {
namespace {

class BlockingHandlers : public HeadlessTest {
 protected:
  fw::Timer& Make(const std::string& name, unsigned interval, std::function<void()> extra = {}) {
    timers_.push_back(std::make_unique<fw::Timer>(app.Timers(), name, interval, true));
    timers_.back()->OnTimer = [this, name, extra] {
      trace.push_back(name + "@" + std::to_string(host.Now()));
      if (extra) extra();
    };
    return *timers_.back();
  }
  // A handler that blocks the thread for `ms` on its first tick only.
  std::function<void()> BlockOnce(unsigned ms) {
    return [this, ms, done = std::make_shared<bool>(false)] {
      if (*done) return;
      *done = true;
      host.Sleep(ms);
    };
  }

 private:
  std::vector<std::unique_ptr<fw::Timer>> timers_;
};

TEST_F(BlockingHandlers, OverdueTimersFireOnceEachAfterTheBlockEnds) {
  Make("A", 100);
  Make("B", 250);
  Make("Blocker", 1000, BlockOnce(2000));
  host.Advance(3300);
  const Trace tail(std::find(trace.begin(), trace.end(), "Blocker@1000"), trace.end());
  // A fell due twenty times and B eight times while the thread was blocked.
  EXPECT_EQ(tail, (Trace{"Blocker@1000", "A@3000", "B@3000", "Blocker@3000", "A@3100", "A@3200", "B@3250",
                         "A@3300"}));
  EXPECT_EQ(host.SleptMs(), 2000u);
}

TEST_F(BlockingHandlers, ACountKeptByTicksCountsTicksNotTime) {
  int seconds = 0;
  Make("Clock", 1000, [&] { ++seconds; });
  Make("Blocker", 1500, BlockOnce(5000));
  host.Advance(10000);
  EXPECT_EQ(seconds, 5);  // ten seconds went by
  EXPECT_EQ(trace, (Trace{"Clock@1000", "Blocker@1500", "Clock@6500", "Blocker@6500", "Clock@7500",
                          "Blocker@8000", "Clock@8500", "Clock@9500", "Blocker@9500"}));
}

// A box opened from a timer handler: while it is open, the other timer goes on firing,
// and so does the opener itself, which opens a second box over the first.
TEST_F(BlockingHandlers, TimersKeepFiringWhileAMessageBoxIsOpen) {
  int boxes = 0;
  host.OnBox = [&](const fw::HeadlessHost::BoxRecord& box) {
    trace.push_back("open " + box.text + "@" + std::to_string(host.Now()));
    if (++boxes == 1) host.Advance(3500);  // the user reads the first box for 3.5 s
  };
  Make("Opener", 2000, [&] {
    const int n = boxes + 1;
    app.GetHost().Boxes().Show("box " + std::to_string(n), "Quorvane", fw::MB_OK);
    trace.push_back("closed box " + std::to_string(n) + "@" + std::to_string(host.Now()));
  });
  Make("Other", 1000);
  host.Advance(6000);
  EXPECT_EQ(trace,
            (Trace{"Other@1000", "Opener@2000", "open box 1@2000", "Other@2000", "Other@3000", "Opener@4000",
                   "open box 2@4000", "closed box 2@4000", "Other@4000", "Other@5000", "closed box 1@5500",
                   "Opener@6000", "open box 3@6000", "closed box 3@6000", "Other@6000"}));
  ASSERT_EQ(host.ShownBoxes().size(), 3u);
  EXPECT_EQ(host.ShownBoxes()[0].text, "box 1");
}

}  // namespace
}  // namespace fwtest
