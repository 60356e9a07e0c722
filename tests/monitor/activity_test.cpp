// The beacon frames and the traffic lights, tick by tick.
#include "tests/monitor/rig.h"

namespace monitor_test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the monitor's Timer1 handler directly, one call per tick, and reads the outcome from what
// the rig shows: the one visible beacon frame, the lit or idle picture of each light pair, and the
// click cues. The handler compares each byte counter with the sample stored at an earlier tick, so
// most tests first tick once to store a known value, then change or spoil the counter and tick
// again. The stored samples and the performance key live in the shared monitor::state, which some
// tests check directly.
class ActivityTest : public MonitorTest {
 protected:
  void Tick() { rig->Run(&monitor::Monitor::Timer1Timer); }
  int Frame() {
    const auto frames = rig->VisibleFrames();
    EXPECT_EQ(frames.size(), 1u);
    // Falls back to 0, which is no expected frame number, so a tick with nothing visible fails the
    // test instead of indexing an empty vector.
    return frames.empty() ? 0 : frames[0];
  }
  // Picture 13 is the lit one and 11 the idle one; the receive pair below is 12 and 10.
  bool TxLit() { return LightsAre(13, 11); }
  bool RxLit() { return LightsAre(12, 10); }
  // Exactly one of the pair shows; true when it is the lit one.
  bool LightsAre(int lit, int idle) {
    const auto v = rig->VisibleLights();
    const bool litShown = std::find(v.begin(), v.end(), lit) != v.end();
    const bool idleShown = std::find(v.begin(), v.end(), idle) != v.end();
    // Both shown or both hidden makes the two flags equal and fails here, so a false result can be
    // relied on to mean idle.
    EXPECT_NE(litShown, idleShown);
    return litShown;
  }
};

TEST_F(ActivityTest, BeaconShowsTheDarkLampOnceThenTurnsThroughSevenFrames) {
  std::vector<int> shown;
  // Sixteen ticks cover the single dark frame 1, two full turns from 8 down to 2, and the 8 that
  // opens a third: 1 + 7 + 7 + 1.
  for (int i = 0; i < 16; ++i) Tick(), shown.push_back(Frame());
  EXPECT_THAT(shown, ElementsAre(1, 8, 7, 6, 5, 4, 3, 2, 8, 7, 6, 5, 4, 3, 2, 8));
  EXPECT_FALSE(rig->Image9.Visible());

  // The off-line reset shows the resting picture; the next call goes on where this one stopped.
  rig->monitor.ShowOffLine(monitor::OffLineForm::Plain);
  EXPECT_EQ(Frame(), 1);
  Tick();
  // The last frame before the reset was 8, so 7 shows that the reset changed the picture but not
  // the position in the turn.
  EXPECT_EQ(Frame(), 7);
}

TEST_F(ActivityTest, LightsFollowTheCountersThatMoved) {
  rig->stats.SetCounter(kBytesXmit, 0);
  rig->stats.SetCounter(kBytesRecvd, 0);
  Tick();
  EXPECT_FALSE(TxLit());
  EXPECT_FALSE(RxLit());
  EXPECT_TRUE(rig->cues.Starts().empty()) << "all-zero values at the first tick count as unchanged";

  rig->stats.SetCounter(kBytesXmit, 1);
  rig->stats.SetCounter(kBytesRecvd, 1);
  Tick();
  EXPECT_TRUE(TxLit());
  EXPECT_TRUE(RxLit());
  EXPECT_THAT(rig->cues.Names(), ElementsAre("SndRcv.wav", "SndRcv.wav"))
      << "both clicks, the second cuts the first";
  EXPECT_TRUE(rig->cues.CutShort(0));

  rig->stats.SetCounter(kBytesRecvd, 2);
  Tick();
  EXPECT_FALSE(TxLit()) << "idle again at the first tick without movement";
  EXPECT_TRUE(RxLit());
  // Only the receive counter moved, which adds one click to the two before.
  EXPECT_EQ(rig->cues.Count("SndRcv.wav"), 3);

  Tick();
  EXPECT_FALSE(TxLit());
  EXPECT_FALSE(RxLit());
  EXPECT_EQ(rig->cues.Count("SndRcv.wav"), 3);
}

TEST_F(ActivityTest, FirstTickComparesWithZeroBytes) {
  // The low byte of 0x0100 is zero, so a comparison that looked at that byte alone would leave the
  // light idle.
  rig->stats.SetCounter(kBytesXmit, 0x0100, 8);
  rig->stats.SetCounter(kBytesRecvd, 0, 8);
  Tick();
  EXPECT_TRUE(TxLit());
  EXPECT_FALSE(RxLit());
}

TEST_F(ActivityTest, TheWholeTwentyBytesTakePartAndAShorterValueEndsInZeros) {
  std::vector<std::uint8_t> value(20, 7);
  rig->stats.Set(kBytesXmit, value);
  // Stores the twenty sevens; the light is not checked until the next tick, where a single byte
  // differs.
  Tick();
  value[19] = 8;  // only the last byte moves
  rig->stats.Set(kBytesXmit, value);
  Tick();
  EXPECT_TRUE(TxLit());
  // Bytes 3 to 19 of the new sample are zeros while the stored ones are 7 and a final 8, so this
  // counts as movement although the first three bytes agree.
  rig->stats.Set(kBytesXmit, {7, 7, 7});  // the same first bytes, then nothing
  Tick();
  EXPECT_TRUE(TxLit()) << "compared against the zeros that fill the rest of the sample";
  rig->stats.Set(kBytesXmit, {7, 7, 7, 0, 0});
  Tick();
  EXPECT_FALSE(TxLit()) << "trailing zeros are the same sample";
}

// A value longer than the sample is never read into it: it counts as unchanged, and the
// stored value stays for the next comparison.
TEST_F(ActivityTest, ValueLongerThanTheSampleCountsAsUnchanged) {
  rig->stats.SetCounter(kBytesXmit, 5);
  Tick();
  ASSERT_TRUE(TxLit());
  // 24 bytes do not fit the 20-byte sample.
  rig->stats.Set(kBytesXmit, std::vector<std::uint8_t>(24, 0xAB));
  Tick();
  EXPECT_FALSE(TxLit());
  EXPECT_EQ(rig->cues.Count("SndRcv.wav"), 1);
  EXPECT_LE(rig->stats.LargestBufferOffered(), monitor::kSampleBytes)
      << "no read was offered more than 20 bytes";
  // Equal to the value stored at the first tick. Had the long value replaced or cleared that
  // sample, 5 would count as movement and light the lamp.
  rig->stats.SetCounter(kBytesXmit, 5);
  Tick();
  EXPECT_FALSE(TxLit()) << "compared with the value kept from before the long one";
}

// One way to make the counters unreadable, applied to the fake key after a good tick has stored
// its values.
struct Unreadable {
  const char* name;
  std::function<void(platform::fake::FakeStatKey&)> spoil;
};
// Found by GoogleTest through the argument's namespace, so a failing row is reported by its name.
void PrintTo(const Unreadable& u, std::ostream* os) {
  *os << u.name;
}

class UnreadableCounter : public ActivityTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableCounter, CountsAsUnchangedAndKeepsTheStoredValue) {
  rig->stats.SetCounter(kBytesXmit, 5);
  rig->stats.SetCounter(kBytesRecvd, 5);
  Tick();
  GetParam().spoil(rig->stats);
  // Drops the clicks of the first tick, so that the empty list below speaks for the spoiled tick
  // alone.
  rig->cues.Clear();
  Tick();
  EXPECT_FALSE(TxLit());
  EXPECT_FALSE(RxLit());
  EXPECT_THAT(rig->cues.Names(), IsEmpty());
  // The stored 5 has its low byte first. Zeros here would mean the failed read had overwritten the
  // sample, and the next good read would then light the lamp falsely.
  EXPECT_THAT(std::vector<std::uint8_t>(monitor::state.prevXmit, monitor::state.prevXmit + 4),
              ElementsAre(5, 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Ways, UnreadableCounter,
                         ::testing::Values(Unreadable{"KeyClosed", [](auto& k) { k.Close(); }},
                                           Unreadable{"ValueMissing",
                                                      [](auto& k) {
                                                        // Each row that targets single values spoils both
                                                        // counters, because the test expects both lights to
                                                        // be idle.
                                                        k.Erase(kBytesXmit);
                                                        k.Erase(kBytesRecvd);
                                                      }},
                                           Unreadable{"SizeQueryFails",
                                                      [](auto& k) {
                                                        k.FailSize(kBytesXmit, true);
                                                        k.FailSize(kBytesRecvd, true);
                                                      }},
                                           Unreadable{"ReadFails",
                                                      [](auto& k) {
                                                        k.FailRead(kBytesXmit, true);
                                                        k.FailRead(kBytesRecvd, true);
                                                      }}),
                         [](const ::testing::TestParamInfo<Unreadable>& row) {
                           return std::string(row.param.name);
                         });

// The key is opened with the window and its result is not examined: a key that would not
// open only leaves every read failing.
TEST_F(ActivityTest, KeyThatWouldNotOpenLeavesTheLightsIdle) {
  EXPECT_EQ(rig->stats.OpenedName(), "PerfStats\\StatData");
  // The rig has already opened the key once, so it is closed here first; the reopening below is
  // then the second open.
  rig->monitor.WindowDestroyed();
  EXPECT_EQ(rig->stats.Closes(), 1);
  EXPECT_EQ(monitor::state.perfKey, nullptr);
  // Has to be set before WindowCreated, which does the opening.
  rig->stats.failOpen = true;
  rig->monitor.WindowCreated();
  EXPECT_EQ(rig->stats.Opens(), 2);
  // The pointer is kept even though the open failed, so a non-null perfKey does not mean that the
  // key can be read.
  EXPECT_EQ(monitor::state.perfKey, &rig->stats);
  // A readable 9 would differ from the zero sample and light the lamp, so the idle light shows
  // that the read failed.
  rig->stats.SetCounter(kBytesXmit, 9);
  Tick();
  EXPECT_FALSE(TxLit());
  EXPECT_TRUE(rig->cues.Starts().empty());
}

}  // namespace
}  // namespace monitor_test
