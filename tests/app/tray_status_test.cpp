// What the tray shows and does, on the real window built on the headless host: the tooltip
// through a call (state, clock, this call's bytes), the menu's marks and greyed items, and
// its commands, which are the window's own.
#include "app/tray_status.h"

#include <gtest/gtest.h>

#include "monitor/state.h"
#include "tests/ui/window_fixture.h"

namespace {

using app::TrayStatus;
using app::TrayView;
using platform::RASCS_Connected;

// Reads the tray's view from the fixture's form while a fake dial-up and settable byte counters
// play the call. Read turns the form into a title, a description and menu items, and Run carries
// out one menu command on the form, with a callback for raising the window. The TrayStatus object
// remembers between reads where a call's counters started, so a test has to call Read at the
// moment the count should begin.
class TrayStatusTest : public uitest::WindowTest {
 protected:
  // An absent id fails the test without ending it, and the first item is returned so that the
  // caller still has something to refer to; the menu must not be empty. The reference points into
  // v, so with a temporary view it is good only within the same expression.
  const platform::TrayMenuItem& Item(const TrayView& v, int id) {
    for (const auto& item : v.menu)
      if (item.id == id) return item;
    ADD_FAILURE() << "no item " << id;
    return v.menu.front();
  }
  void Counters(std::uint64_t sent, std::uint64_t received) {
    stats.SetCounter(platform::kBytesXmit, sent, 8);
    stats.SetCounter(platform::kBytesRecvd, received, 8);
  }
  TrayStatus status;
  int raised = 0;
};

TEST_F(TrayStatusTest, TooltipFollowsTheCallWithThisCallsBytesOnly) {
  Counters(70'000, 900'000);  // what an earlier call left on the counters
  TrayView view = status.Read(form);
  EXPECT_EQ(view.title, "Quorvane");
  EXPECT_EQ(view.description, "OFF LINE\n00:00:00");
  EXPECT_FALSE(Item(view, app::kTrayHangUp).enabled);

  const auto conn = ras.Add();
  ras.Script(conn, {RASCS_Connected});
  host.Advance(1500);  // found: the call's first reading is its start
  view = status.Read(form);
  EXPECT_TRUE(Item(view, app::kTrayHangUp).enabled) << "a call being followed can be hung up";
  host.Advance(100);
  Counters(71'500, 2'100'000);
  host.Advance(2000);
  view = status.Read(form);
  // Differences from the first reading: 71,500 - 70,000 = 1,500 bytes sent and 2,100,000 - 900,000
  // = 1,200,000 received.
  EXPECT_EQ(view.description, "ON LINE\n00:00:02\nSent 1.5 kB, received 1.2 MB");

  // The counters start again (a new interface): the count goes on from zero.
  Counters(20, 300);
  EXPECT_EQ(status.Read(form).description, "ON LINE\n00:00:02\nSent 20 bytes, received 300 bytes");

  TrayStatus::Run(app::kTrayHangUp, form, {});
  EXPECT_EQ(ras.CallsOf(platform::fake::FakeDialUp::Kind::HangUp), 1u);
  view = status.Read(form);
  EXPECT_EQ(view.description, "OFF LINE\n00:00:02") << "the clock keeps its time, the bytes go";
  EXPECT_FALSE(Item(view, app::kTrayHangUp).enabled);

  // The next call counts from its own start.
  Counters(5'000, 6'000);
  ras.Script(ras.Add(), {RASCS_Connected});
  host.Advance(1500);
  // Read for its effect: it makes 5,000 and 6,000 the new call's start, so that the step to 5,001
  // counts as 1 byte.
  status.Read(form);
  host.Advance(100);
  Counters(5'001, 6'000);
  EXPECT_EQ(status.Read(form).description, "ON LINE\n00:00:02\nSent 1 byte, received 0 bytes");
}

TEST_F(TrayStatusTest, TopMostMarkStaysInStepWithThePopUpMenu) {
  ASSERT_TRUE(form->TopMost1.Checked());
  EXPECT_TRUE(Item(status.Read(form), app::kTrayTopMost).checked);
  // From the tray...
  TrayStatus::Run(app::kTrayTopMost, form, {});
  EXPECT_FALSE(form->TopMost1.Checked());
  EXPECT_EQ(form->GetFormStyle(), fw::FormStyle::fsNormal);
  EXPECT_FALSE(Item(status.Read(form), app::kTrayTopMost).checked);
  // ...and from the window's own menu.
  form->TopMost1.OnClick();
  EXPECT_EQ(form->GetFormStyle(), fw::FormStyle::fsStayOnTop);
  EXPECT_TRUE(Item(status.Read(form), app::kTrayTopMost).checked);
}

TEST_F(TrayStatusTest, HangUpIsTheStatusLineClickWithItsShutdownCheck) {
  // Set before the hang-up, since this box is what makes the countdown on Timer5 follow.
  form->CheckBox2.SetChecked(true);
  ras.Script(ras.Add(), {RASCS_Connected});
  host.Advance(1600);
  ASSERT_EQ(form->Label3.Caption(), "ON LINE");
  TrayStatus::Run(app::kTrayHangUp, form, {});
  EXPECT_EQ(form->Label3.Caption(), "OFF LINE");
  EXPECT_EQ(cues.Count("Hangup.wav"), 1);
  EXPECT_TRUE(form->Timer5.Enabled()) << "the shutdown countdown follows, as after a click";
  EXPECT_FALSE(form->Timer3.Enabled());
}

TEST_F(TrayStatusTest, GreyedHangUpChosenFromAStaleMenuDoesNothing) {
  // With the box ticked, a hang-up that went through by mistake would start Timer5 and be noticed
  // below.
  form->CheckBox2.SetChecked(true);
  const std::size_t listings = Listings();
  TrayStatus::Run(app::kTrayHangUp, form, {});
  EXPECT_EQ(Listings(), listings);
  EXPECT_FALSE(form->Timer5.Enabled());
}

TEST_F(TrayStatusTest, ShowAboutAndExitAreTheWindowsOwn) {
  TrayStatus::Run(app::kTrayShow, form, [this] { ++raised; });
  EXPECT_EQ(raised, 1);
  TrayStatus::Run(app::kTrayAbout, form, {});
  ASSERT_EQ(host.ShownBoxes().size(), 1u);
  EXPECT_EQ(host.ShownBoxes()[0].caption, "Quorvane v1.0");
  EXPECT_FALSE(host.QuitWasRequested());
  TrayStatus::Run(app::kTrayExit, form, {});
  EXPECT_TRUE(host.QuitWasRequested());
  EXPECT_EQ(ras.CallsOf(platform::fake::FakeDialUp::Kind::HangUp), 0u) << "Exit hangs nothing up";
}

TEST_F(TrayStatusTest, BeforeTheWindowExistsOnlyShowWorks) {
  TrayView view = status.Read(nullptr);
  EXPECT_EQ(view.description, "");
  // Separators are reported as enabled, so they are let through beside Show.
  for (const auto& item : view.menu)
    EXPECT_EQ(item.enabled, item.id == app::kTrayShow || item.separator) << item.id;
  TrayStatus::Run(app::kTrayShow, nullptr, [this] { ++raised; });
  TrayStatus::Run(app::kTrayExit, nullptr, [this] { ++raised; });
  // Both calls pass the counting callback, so 1 means that Show ran it and Exit did not.
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(host.QuitWasRequested());
}

// Units go in steps of 1000 with one rounded decimal, and the unit is chosen with the rounding in
// mind: 999,949 is still 999.9 kB, but 999,950 would round to 1000.0 kB and becomes 1.0 MB. TB is
// the last unit, so the largest 64-bit value keeps a long number in front of it.
TEST(FormatBytesTest, ReadableAtAGlance) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } rows[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {999, "999 bytes"},
      {1000, "1.0 kB"},
      {1549, "1.5 kB"},
      {999'949, "999.9 kB"},
      {999'950, "1.0 MB"},
      {1'200'000, "1.2 MB"},
      {5'600'000'000, "5.6 GB"},
      {UINT64_MAX, "18446744.1 TB"},
  };
  for (const auto& row : rows) EXPECT_EQ(app::FormatBytes(row.bytes), row.text) << row.bytes;
}

}  // namespace
