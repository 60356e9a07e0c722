// The on-line clock: the carry chain, the reminder, publishing and the reset.
#include <cstdio>
#include <cstring>

#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform;

// The on-line clock keeps two values that advance together at each Timer4 tick: an eight-character
// text, carried digit by digit, and an unsigned count of seconds that drives the reminder. Most
// tests here call the tick handler directly, so hours of clock time need no simulated waiting. The
// last one goes through real calls on the rig's timers to show that the total survives a hang-up.
class ClockTest : public MonitorTest {
 protected:
  void Tick() { rig->Run(&monitor::Monitor::Timer4Timer); }
  // Copies exactly eight characters, without the terminator, so the text must have the form
  // "00:00:00". Text and count are set separately and need not agree.
  void SetClock(const char* text, std::uint32_t seconds) {
    std::memcpy(monitor::state.clockText, text, 8);
    monitor::state.onlineSeconds = seconds;
  }
  // The expected text worked out from the count alone, independent of the carry chain. 360000
  // seconds are 100 hours: 45296 gives "12:34:56", and 360005 gives "00:00:05".
  static std::string Format(std::uint32_t seconds) {
    char text[16];
    const unsigned s = seconds % 360000;
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
    return text;
  }
};

struct CarryRow {
  const char* before;
  const char* after;
};
void PrintTo(const CarryRow& row, std::ostream* os) {
  *os << row.before;
}

class CarryChain : public ClockTest, public ::testing::WithParamInterface<CarryRow> {};

TEST_P(CarryChain, OneTick) {
  // 1234 matches none of the rows' texts, so the new text can only come from the digits
  // themselves.
  SetClock(GetParam().before, 1234);
  Tick();
  EXPECT_EQ(rig->Label4.Caption(), GetParam().after);
  EXPECT_EQ(monitor::state.onlineSeconds, 1235u);
}

INSTANTIATE_TEST_SUITE_P(Digits, CarryChain,
                         ::testing::Values(CarryRow{"00:00:00", "00:00:01"}, CarryRow{"00:00:09", "00:00:10"},
                                           CarryRow{"00:00:59", "00:01:00"}, CarryRow{"00:09:59", "00:10:00"},
                                           CarryRow{"00:59:59", "01:00:00"}, CarryRow{"09:59:59", "10:00:00"},
                                           CarryRow{"19:59:59", "20:00:00"},
                                           CarryRow{"99:59:59", "00:00:00"}));

// Over the whole range the clock shows the count modulo 100 hours, and past it the count
// goes on while the clock wraps.
TEST_F(ClockTest, ClockShowsTheCountThroughTheHundredHourWrap) {
  for (std::uint32_t s = 1; s <= 360005; ++s) {
    Tick();
    if (rig->Label4.Caption() != Format(s)) {
      ADD_FAILURE() << "after " << s << " ticks the clock shows " << rig->Label4.Caption();
      // Stops at the first mismatch, as the later ticks would probably repeat it many thousands of
      // times.
      break;
    }
  }
  EXPECT_EQ(monitor::state.onlineSeconds, 360005u);
  EXPECT_EQ(rig->Label4.Caption(), "00:00:05");
  EXPECT_EQ(rig->cues.Count("Remind.wav"), 600) << "every 600 counted seconds, the wrap included";
}

TEST_F(ClockTest, ReminderEveryTenCountedMinutes) {
  std::vector<std::uint32_t> at;
  for (int i = 0; i < 1800; ++i) {
    Tick();
    // The cues are cleared after each reminder, so a start found here belongs to this very tick.
    if (!rig->cues.Starts().empty()) {
      at.push_back(monitor::state.onlineSeconds);
      EXPECT_FALSE(rig->cues.Starts().back().wait);
      rig->cues.Clear();
    }
  }
  EXPECT_THAT(at, ::testing::ElementsAre(600, 1200, 1800));
  // The reset puts the count to 0, itself a multiple of 600, and must still stay silent.
  rig->Run(&monitor::Monitor::Label4Click);
  EXPECT_TRUE(rig->cues.Starts().empty()) << "not on the reset";
}

// The count goes from 4294967295 to 0 while the text simply moves on from 56 to 57, so the wrap
// does not disturb the clock.
TEST_F(ClockTest, CountWrapsAsAnUnsignedNumber) {
  SetClock("12:34:56", 0xFFFFFFFFu);
  Tick();
  EXPECT_EQ(monitor::state.onlineSeconds, 0u);
  EXPECT_EQ(rig->Label4.Caption(), "12:34:57");
}

TEST_F(ClockTest, EachTickPublishesTheClockInThreePlaces) {
  EXPECT_EQ(rig->form.Caption(), "Quorvane v1.0");
  Tick();
  EXPECT_EQ(rig->Label4.Caption(), "00:00:01");
  EXPECT_EQ(rig->app.Title(), "00:00:01");
  EXPECT_EQ(rig->form.Caption(), "Quorvane v1.0 - 00:00:01");
}

TEST_F(ClockTest, ClickResetsTheLabelAtOnceAndTheTitlesAtTheNextTick) {
  // 75 ticks make 00:01:15, which the titles keep after the click because only a tick writes them.
  for (int i = 0; i < 75; ++i) Tick();
  rig->Click(rig->Label4);
  EXPECT_EQ(rig->Label4.Caption(), "00:00:00");
  EXPECT_EQ(monitor::state.onlineSeconds, 0u);
  EXPECT_EQ(rig->app.Title(), "00:01:15");
  EXPECT_EQ(rig->form.Caption(), "Quorvane v1.0 - 00:01:15");
  Tick();
  EXPECT_EQ(rig->app.Title(), "00:00:01");
  EXPECT_EQ(rig->form.Caption(), "Quorvane v1.0 - 00:00:01");
}

TEST_F(MonitorTest, SecondCallContinuesTheFirstCallsClock) {
  Connect({RASCS_AllDevicesConnected});
  // On line at 1600, the clock ticks at 2600, 3600 and 4600, hence three seconds.
  rig->Advance(1600 + 3000);
  rig->Click(rig->Label3);
  EXPECT_EQ(rig->Label4.Caption(), "00:00:03");
  rig->Advance(10000);
  EXPECT_EQ(rig->Label4.Caption(), "00:00:03") << "the clock stops with the reset";
  Connect({RASCS_Connected});
  while (rig->Label3.Caption() != "ON LINE" && rig->host.Now() < 60000) rig->Advance(100);
  ASSERT_EQ(rig->Running(), "1 3 4");
  EXPECT_EQ(rig->Label4.Caption(), "00:00:03");
  const std::uint64_t online = rig->cues.Starts().back().at;  // Online.wav, at the tick that started Timer4
  // Advances to exactly one second after Timer4 started, whatever step the loop above stopped at,
  // so just one tick of the second call is counted.
  rig->Advance(online + 1000 - rig->host.Now());
  EXPECT_EQ(rig->Label4.Caption(), "00:00:04") << "the second call goes on from the first call's total";
}

}  // namespace
}  // namespace monitor_test
