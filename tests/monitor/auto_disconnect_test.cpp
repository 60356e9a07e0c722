// The countdown to the automatic hang-up, the hang-up itself and its Cancel.
#include <cstring>

#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What one Timer4 tick left on the window.
struct TickView {
  std::int64_t fromLimit;  // counted seconds minus the limit
  std::string line;        // the countdown line, "" while no overlay shows
  bool autoHu;             // "AutoHu.wav" started on this tick
  bool beacon;             // Timer1 still running
  std::size_t hangUps;     // hang-ups asked so far
  bool operator==(const TickView&) const = default;
};
void PrintTo(const TickView& v, std::ostream* os) {
  *os << "{L" << (v.fromLimit < 0 ? "" : "+") << v.fromLimit << " '" << v.line << "' " << v.autoHu << v.beacon
      << " " << v.hangUps << "}";
}

class AutoDisconnectTest : public MonitorTest {
 protected:
  // Records a view after every tick that advanced the count.
  void RecordTicks(std::uint32_t limit) {
    seen_ = monitor::state.onlineSeconds;
    autoHu_ = rig->cues.Count("AutoHu.wav");
    rig->afterEvent = [this, limit] {
      if (monitor::state.onlineSeconds == seen_) return;
      seen_ = monitor::state.onlineSeconds;
      const int autoHu = rig->cues.Count("AutoHu.wav");
      views.push_back({std::int64_t{seen_} - limit, rig->Label6.Visible() ? rig->Label6.Caption() : "",
                       autoHu != autoHu_, rig->Timer1.Enabled(), rig->ras.CallsOf(FakeDialUp::Kind::HangUp)});
      autoHu_ = autoHu;
    };
  }
  void SetClock(const char* text, std::uint32_t seconds) {
    std::memcpy(monitor::state.clockText, text, 8);
    monitor::state.onlineSeconds = seconds;
    seen_ = seconds;
  }
  std::vector<TickView> views;

 private:
  std::uint32_t seen_ = 0;
  int autoHu_ = 0;
};

// The last twelve ticks before the hang-up, the same for every limit of ten seconds or more.
const std::vector<TickView> kCountdown = {
    {-11, "", false, true, 0},
    {-10, "", false, true, 0},
    {-9, "in 9 seconds.", true, false, 0},
    {-8, "in 8 seconds.", false, false, 0},
    {-7, "in 7 seconds.", false, false, 0},
    {-6, "in 6 seconds.", false, false, 0},
    {-5, "in 5 seconds.", false, false, 0},
    {-4, "in 4 seconds.", false, false, 0},
    {-3, "in 3 seconds.", false, false, 0},
    {-2, "in 2 seconds.", false, false, 0},
    {-1, "in 1 seconds.", false, false, 0},
    {0, "in 0 seconds.", false, false, 1},
};

std::vector<TickView> Last(const std::vector<TickView>& v, std::size_t n) {
  return {v.end() - static_cast<std::ptrdiff_t>(std::min(n, v.size())), v.end()};
}

TEST_F(AutoDisconnectTest, OneMinute) {
  rig->Edit1.SetText("1");
  rig->CheckBox1.SetChecked(true);
  Connect({RASCS_Connected});
  RecordTicks(60);
  rig->Advance(70000);
  ASSERT_EQ(views.size(), 60u) << "the clock stops at the hang-up";
  EXPECT_THAT(Last(views, 12), ElementsAreArray(kCountdown));
  EXPECT_EQ(rig->cues.Count("AutoHu.wav"), 1);
  EXPECT_EQ(rig->form.Caption(), "Quorvane v1.0 - 00:01:00") << "the hang-up tick still publishes";
  EXPECT_EQ(monitor::state.disconnectDigit[0], '/');
  // The reset does not touch the overlay: it stays until Cancel.
  EXPECT_EQ(rig->Running(), "2");
  EXPECT_EQ(rig->Label3.Caption(), "OFF LINE");
  EXPECT_FALSE(rig->Panel1.Visible());
  EXPECT_TRUE(rig->BitBtn2.Visible());
  EXPECT_EQ(rig->Label5.Caption(), "Connection will end");
  EXPECT_EQ(rig->form.GetColor(), fw::clBlack);
}

// With the default 60 minutes the reminder falls on the hang-up tick and is cut off at once.
TEST_F(AutoDisconnectTest, SixtyMinutesWithTheReminderOnTheHangUpTick) {
  SetClock("00:59:45", 3585);
  rig->CheckBox1.SetChecked(true);
  ASSERT_EQ(monitor::state.disconnectLimit, 3600u);
  Connect({RASCS_Connected});
  RecordTicks(3600);
  rig->Advance(20000);
  EXPECT_THAT(Last(views, 12), ElementsAreArray(kCountdown));
  const auto names = rig->cues.Names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_THAT(std::vector<std::string>(names.end() - 2, names.end()),
              ElementsAre("Remind.wav", "Hangup.wav"));
  EXPECT_TRUE(rig->cues.CutShort(names.size() - 2));
  EXPECT_EQ(rig->Label4.Caption(), "01:00:00");
}

TEST_F(AutoDisconnectTest, SwitchedOnWithinTheLastTenSeconds) {
  SetClock("00:59:55", 3595);
  Connect({RASCS_Connected});
  rig->Advance(1600 + 300);
  rig->CheckBox1.SetChecked(true);
  RecordTicks(3600);
  rig->Advance(10000);
  ASSERT_EQ(views.size(), 5u);
  EXPECT_EQ(views.front().line, "in 9 seconds.") << "the digit where it stands";
  EXPECT_EQ(views.back(), (TickView{0, "in 5 seconds.", false, false, 1})) << "no AutoHu, hang-up on digit 5";
  EXPECT_EQ(rig->cues.Count("AutoHu.wav"), 0);
}

struct QuietRow {
  const char* name;
  const char* minutes;
  const char* clock;
  std::uint32_t seconds;
  std::size_t hangUps;  // after 20 more seconds
};
void PrintTo(const QuietRow& row, std::ostream* os) {
  *os << row.name;
}

class NoCountdown : public AutoDisconnectTest, public ::testing::WithParamInterface<QuietRow> {};

// Limits that show no countdown and no hang-up: off, negative, passed, or so many minutes
// that the limit is the largest one, which the clock never reaches.
TEST_P(NoCountdown, Quiet) {
  const QuietRow& row = GetParam();
  SetClock(row.clock, row.seconds);
  rig->Edit1.SetText(row.minutes);
  rig->CheckBox1.SetChecked(true);
  Connect({RASCS_Connected});
  rig->Advance(1500 + 100 + 300 + 20000);
  EXPECT_FALSE(rig->Label6.Visible());
  EXPECT_EQ(rig->cues.Count("AutoHu.wav"), 0);
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::HangUp), row.hangUps);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, NoCountdown,
    ::testing::Values(QuietRow{"Zero", "0", "00:00:00", 0, 0}, QuietRow{"Empty", "", "00:00:00", 0, 0},
                      QuietRow{"Letter", "x9", "00:00:00", 0, 0},
                      QuietRow{"Negative", "-1", "00:00:00", 0, 0},
                      QuietRow{"AlreadyPassed", "60", "01:10:00", 4200, 0},
                      QuietRow{"HugeMinutesGiveTheLargestLimit", "787410671", "00:00:00", 0, 0}),
    [](const ::testing::TestParamInfo<QuietRow>& row) { return std::string(row.param.name); });

// A call that ends by itself mid-countdown leaves the overlay with its last digit; the next
// call resumes from the same count and is hung up at the limit before it is on line.
TEST_F(AutoDisconnectTest, CallLostDuringTheCountdownResumesWithTheNext) {
  rig->Edit1.SetText("1");
  rig->CheckBox1.SetChecked(true);
  SetClock("00:00:50", 50);
  std::vector<Step> steps{RASCS_Connected};
  steps.insert(steps.end(), 30, RASCS_Connected);  // lost at about 4900
  steps.push_back(std::nullopt);
  Connect(steps);
  rig->Advance(1500 + 100 + 300 + 4000 + 1500);
  ASSERT_EQ(rig->Running(), "2");
  EXPECT_EQ(rig->Label6.Caption(), "in 7 seconds.");
  EXPECT_EQ(monitor::state.onlineSeconds, 53u);
  Connect({RASCS_AllDevicesConnected});
  RecordTicks(60);
  rig->Advance(1500 + 100 + 8000);
  ASSERT_EQ(views.size(), 7u);
  EXPECT_EQ(views.front(), (TickView{-6, "in 6 seconds.", false, false, 0}));
  EXPECT_EQ(views.back(), (TickView{0, "in 0 seconds.", false, false, 1}));
}

// After the automatic hang-up the overlay stays; a new call is followed behind it without
// a new countdown, and Cancel brings the status line back with the feature off.
TEST_F(AutoDisconnectTest, OverlayStaysAfterTheHangUpUntilCancel) {
  rig->Edit1.SetText("1");
  rig->CheckBox1.SetChecked(true);
  Connect({RASCS_Connected});
  rig->Advance(1600 + 60000);
  ASSERT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::HangUp), 1u);
  Connect({RASCS_AllDevicesConnected, RASCS_Connected});
  rig->Advance(1500 + 200 + 300 + 5000);
  EXPECT_EQ(rig->cues.Count("Online.wav"), 2) << "the new call's cues sound behind the overlay";
  EXPECT_EQ(rig->Label6.Caption(), "in 0 seconds.");
  EXPECT_GT(monitor::state.onlineSeconds, 60u) << "past the limit: no further countdown";
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::HangUp), 1u);

  rig->Click(rig->BitBtn2);
  EXPECT_EQ(rig->form.GetColor(), fw::clGray);
  EXPECT_TRUE(rig->Panel1.Visible());
  for (const fw::Control* c :
       {static_cast<const fw::Control*>(&rig->Shape1), static_cast<const fw::Control*>(&rig->Label5),
        static_cast<const fw::Control*>(&rig->Label6), static_cast<const fw::Control*>(&rig->BitBtn2),
        static_cast<const fw::Control*>(&rig->CheckBox1), static_cast<const fw::Control*>(&rig->Edit1)})
    EXPECT_FALSE(c->Visible()) << c->Name();
  EXPECT_EQ(rig->Running(), "1 3 4");
  EXPECT_EQ(monitor::state.disconnectDigit[0], '9');
  EXPECT_EQ(rig->Edit1.Text(), "0");
  EXPECT_FALSE(rig->CheckBox1.Checked());
}

TEST_F(AutoDisconnectTest, CancelBeforeTheLimitKeepsTheCallAndTheClock) {
  rig->Edit1.SetText("1");
  rig->CheckBox1.SetChecked(true);
  Connect({RASCS_Connected});
  rig->Advance(1600 + 55000);
  ASSERT_TRUE(rig->BitBtn2.Visible());
  ASSERT_FALSE(rig->Timer1.Enabled());
  rig->Click(rig->BitBtn2);
  EXPECT_EQ(rig->Running(), "1 3 4") << "the beacon and lights run again";
  rig->Advance(10000);
  EXPECT_EQ(rig->ras.CallsOf(FakeDialUp::Kind::HangUp), 0u);
  EXPECT_EQ(monitor::state.onlineSeconds, 65u);
  EXPECT_FALSE(rig->Label6.Visible());
}

}  // namespace
}  // namespace monitor_test
