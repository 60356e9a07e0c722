// The minutes text turned into the auto-disconnect limit, through the window's own events.
#include "monitor/minutes.h"
#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using ::testing::ElementsAre;

struct MinutesRow {
  const char* text;
  std::uint32_t limit;  // seconds
};
void PrintTo(const MinutesRow& row, std::ostream* os) {
  *os << '"' << row.text << '"';
}

class Minutes : public MonitorTest, public ::testing::WithParamInterface<MinutesRow> {};

TEST_P(Minutes, LimitFromTheText) {
  // A change of the text runs the handler; ticking the box runs it again from the same text.
  rig->Edit1.SetText(GetParam().text);
  rig->CheckBox1.SetChecked(true);
  EXPECT_EQ(monitor::state.disconnectLimit, GetParam().limit);
  monitor::state.disconnectLimit = 1;
  rig->CheckBox1.SetChecked(false);
  EXPECT_EQ(monitor::state.disconnectLimit, GetParam().limit) << "unticking recomputes it too";
}

// Minutes whose seconds do not fit in 32 bits give the largest limit instead of wrapping.
constexpr std::uint32_t kLargest = 4294967295u;
INSTANTIATE_TEST_SUITE_P(
    Texts, Minutes,
    ::testing::Values(MinutesRow{"60", 3600}, MinutesRow{"", 0}, MinutesRow{"0", 0}, MinutesRow{"5 min", 300},
                      MinutesRow{"5.9", 300}, MinutesRow{"-1", kLargest}, MinutesRow{"+7", 420},
                      MinutesRow{" 12", 720}, MinutesRow{"\t\n 3", 180}, MinutesRow{"99999999999", kLargest},
                      MinutesRow{"-99999999999", kLargest}, MinutesRow{"a5", 0}, MinutesRow{"+", 0},
                      MinutesRow{"- 5", 0}, MinutesRow{"-0", 0}, MinutesRow{"-2", kLargest},
                      MinutesRow{"-4294967295", 60}, MinutesRow{"-4294967224", 72 * 60},
                      MinutesRow{"4294967295", kLargest}, MinutesRow{"4294967296", kLargest},
                      MinutesRow{"71582788", 4294967280u}, MinutesRow{"71582789", kLargest},
                      MinutesRow{"787410671", kLargest}, MinutesRow{"000000000000000000000042", 2520},
                      MinutesRow{"1x2", 60}));

TEST(LimitSeconds, ExactUpToTheLastMinuteThatFitsThenTheLargest) {
  struct Row {
    std::uint32_t minutes, seconds;
  };
  const Row rows[] = {{0, 0},
                      {1, 60},
                      {71582788, 4294967280u},
                      {71582789, kLargest},
                      {787410671, kLargest},
                      {kLargest, kLargest}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.minutes);
    EXPECT_EQ(monitor::LimitSeconds(row.minutes), row.seconds);
  }
}

TEST_F(MonitorTest, EveryKeystrokeRecomputesTheLimit) {
  rig->form.SetFocus(&rig->Edit1);
  rig->Edit1.SetVisible(true);
  std::vector<std::uint32_t> limits;
  for (char c : std::string("123")) {
    rig->form.KeyChar(c);
    limits.push_back(monitor::state.disconnectLimit);
  }
  rig->form.KeyDown(fw::Key::Backspace);
  limits.push_back(monitor::state.disconnectLimit);
  EXPECT_EQ(rig->Edit1.Text(), "6012");
  EXPECT_THAT(limits, ElementsAre(601 * 60, 6012 * 60, 60123 * 60, 6012 * 60));
}

// Editing the minutes as a desktop user does: each cut, paste or typed character over a
// selection is one change of the text, and the limit follows each one.
TEST_F(MonitorTest, ACutOrAPasteIsOneChangeOfTheLimit) {
  rig->Edit1.SetVisible(true);
  rig->form.SetFocus(&rig->Edit1);
  std::vector<std::uint32_t> limits;
  const auto bound = rig->Edit1.OnChange;
  rig->Edit1.OnChange = [&] {
    bound();
    limits.push_back(monitor::state.disconnectLimit);
  };
  const fw::KeyMods ctrl{false, true};
  rig->host.clipboard = "90 minutes";
  rig->form.KeyDown(fw::Key::A, ctrl);
  rig->form.KeyDown(fw::Key::V, ctrl);  // "60" replaced at once: never an empty text between
  EXPECT_EQ(rig->Edit1.Text(), "90 minutes");
  rig->form.KeyDown(fw::Key::Home);
  rig->form.KeyDown(fw::Key::Right, {true, false});
  rig->form.KeyDown(fw::Key::X, ctrl);  // "0 minutes"
  rig->form.KeyChar('7');               // "70 minutes"
  rig->form.KeyDown(fw::Key::End);
  rig->form.KeyDown(fw::Key::Left, {true, true});  // "minutes" selected
  rig->form.KeyDown(fw::Key::Backspace);           // "70 "
  EXPECT_EQ(rig->Edit1.Text(), "70 ");
  EXPECT_EQ(rig->host.clipboard, "9");
  EXPECT_THAT(limits, ElementsAre(90 * 60, 0, 70 * 60, 70 * 60));
}

// Cancel unticks the box and writes "0"; each change runs the bound handler at once,
// nested inside Cancel, and the limit ends at 0.
TEST_F(MonitorTest, CancelRunsTheMinutesHandlerNested) {
  rig->Edit1.SetText("1");
  rig->CheckBox1.SetChecked(true);
  ASSERT_EQ(monitor::state.disconnectLimit, 60u);
  monitor::state.disconnectLimit = 7;  // a value of its own, so that each nested run shows
  rig->trace.Watch("limit", [] { return std::to_string(monitor::state.disconnectLimit); });
  rig->Click(rig->BitBtn2);  // hidden: the click goes elsewhere
  EXPECT_EQ(monitor::state.disconnectLimit, 7u);
  rig->BitBtn2.SetVisible(true);
  rig->Click(rig->BitBtn2);
  // Cancel sets 0, the untick recomputes 60 from "1", the new text "0" gives 0.
  EXPECT_THAT(rig->trace.Entries(), ElementsAre("timers 1 2", "limit 60", "limit 0"));
  EXPECT_FALSE(rig->CheckBox1.Checked());
  EXPECT_EQ(rig->Edit1.Text(), "0");
  EXPECT_EQ(monitor::state.disconnectLimit, 0u);
  rig->CheckBox1.SetChecked(true);
  EXPECT_EQ(monitor::state.disconnectLimit, 0u) << "ticking again without new minutes gives 0";
}

}  // namespace
}  // namespace monitor_test
