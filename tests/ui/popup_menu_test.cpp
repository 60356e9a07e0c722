// The pop-up menu: where it opens, and its four commands.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/menu.h"
#include "tests/ui/window_fixture.h"

namespace uitest {
namespace {

// Plays a user who right-clicks the window and picks a menu item, then checks what the command
// did. The popup hook records the menu and its position and returns the index held in choice as
// the pick, which Choose sets just before its click. The command's effects are then read from the
// form, the recorded help requests, the host's message boxes or the application's quit state.
// These constants are positions in the menu, where 1 and 4 are separators.
constexpr int kTopMost = 0, kHelp = 2, kAbout = 3, kExit = 5;

class PopupMenuTest : public WindowTest {
 protected:
  PopupMenuTest() {
    host.OnPopup = [this](fw::PopupMenu& menu, int x, int y) {
      opened.push_back({&menu, x, y});
      return choice;
    };
    app.OnHelp = [this](const std::string& file, unsigned command, unsigned long data) {
      helps.push_back({file, command, data});
    };
  }
  // A right click at p, choosing the item at `index` from the menu that opens.
  void Choose(int index, Point p = at::kBackground) {
    choice = index;
    ClickAt(p, fw::MouseButton::Right);
    // Reset so that a later plain click in the same test does not repeat this command.
    choice = -1;
  }

  struct Opened {
    fw::PopupMenu* menu;
    int x, y;
  };
  struct Help {
    std::string file;
    unsigned command;
    unsigned long data;
  };
  // -1 picks no item: a test that clicks without Choose still gets the opening recorded, but no
  // command runs.
  int choice = -1;
  std::vector<Opened> opened;
  std::vector<Help> helps;
};

TEST_F(PopupMenuTest, OpensAtThePointerOnRightRelease) {
  Move(at::kClock);
  Press(at::kClock, fw::MouseButton::Right);
  EXPECT_TRUE(opened.empty());
  Release(at::kClock, fw::MouseButton::Right);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].menu, &form->PopupMenu1);
  EXPECT_EQ(opened[0].x, at::kClock.x);
  EXPECT_EQ(opened[0].y, at::kClock.y);
  // Neither the left nor the middle button opens it.
  ClickAt(at::kBeacon);
  ClickAt(at::kBeacon, fw::MouseButton::Middle);
  EXPECT_EQ(opened.size(), 1u);
}

// The form starts on top with the item checked, so the first choice clears both and the second,
// made over another element, sets both again.
TEST_F(PopupMenuTest, TopMostSwitchesStyleAndMarkTogether) {
  Choose(kTopMost);
  EXPECT_EQ(form->GetFormStyle(), fw::FormStyle::fsNormal);
  EXPECT_FALSE(form->TopMost1.Checked());
  Choose(kTopMost, at::kStatusText);
  EXPECT_EQ(form->GetFormStyle(), fw::FormStyle::fsStayOnTop);
  EXPECT_TRUE(form->TopMost1.Checked());
  const auto& changes = host.WindowChanges();
  EXPECT_EQ(std::count(changes.begin(), changes.end(), fw::WindowProperty::FormStyle), 3)
      << "once at construction and once per choice";
}

TEST_F(PopupMenuTest, HelpOpensTheHelpFileAtItsContents) {
  Choose(kHelp);
  ASSERT_EQ(helps.size(), 1u);
  EXPECT_EQ(helps[0].file, "Quorv.hlp");
  EXPECT_EQ(helps[0].command, 3u);
  EXPECT_EQ(helps[0].data, 0u);
  EXPECT_TRUE(host.ShownBoxes().empty());
}

TEST_F(PopupMenuTest, AboutBoxTextCaptionAndFlags) {
  Choose(kAbout);
  ASSERT_EQ(host.ShownBoxes().size(), 1u);
  const auto& box = host.ShownBoxes()[0];
  EXPECT_EQ(box.text,
            "\nAuthor: The Quorvane developers.\nhttps://quorvane.example.org/\ndev@quorvane.example.org\n"
            "support@quorvane.example.org\n ");
  // One leading line break plus one after each of the four text lines makes five; a single blank
  // follows the last.
  EXPECT_EQ(std::count(box.text.begin(), box.text.end(), '\n'), 5);
  EXPECT_EQ(box.text.find('\r'), std::string::npos);
  EXPECT_EQ(box.caption, "Quorvane v1.0");
  EXPECT_EQ(box.flags, 64u);
}

TEST_F(PopupMenuTest, TimersKeepFiringWhileTheAboutBoxIsOpen) {
  // 99 is a count the run cannot reach, so the checks fail if the box never opens and the handler
  // never runs.
  std::size_t listingsBefore = 99, listingsAfter = 99;
  host.OnBox = [&](const fw::HeadlessHost::BoxRecord&) {
    listingsBefore = Listings();
    // The clock advances inside the handler, while the command is still waiting for the box to
    // close; 4500 ms holds three 1500 ms periods.
    host.Advance(4500);  // the user reads the box for four and a half seconds
    listingsAfter = Listings();
  };
  Choose(kAbout);
  EXPECT_EQ(listingsBefore, 0u);
  EXPECT_EQ(listingsAfter, 3u) << "Timer2 looked for a connection at 1.5, 3 and 4.5 s";
  EXPECT_TRUE(form->Timer2.Enabled());
}

TEST_F(PopupMenuTest, MonitorFollowsACallWhileTheAboutBoxIsOpen) {
  ras.Add(platform::RASCS_Connected);
  std::string statusDuringBox;
  host.OnBox = [&](const fw::HeadlessHost::BoxRecord&) {
    host.Advance(2000);
    // Read here and not after Choose, so a status that changed only once the box had closed would
    // not pass.
    statusDuringBox = form->Label3.Caption();
  };
  Choose(kAbout);
  EXPECT_EQ(statusDuringBox, "ON LINE");
}

TEST_F(PopupMenuTest, WorksOverTheRestoreStripAndTheOverlay) {
  form->FormClick();
  Choose(kTopMost, at::kRestoreStrip);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_FALSE(form->TopMost1.Checked());
  EXPECT_TRUE(Collapsed()) << "a right click on the strip does not restore the window";

  form->FormClick();
  form->ShowCountdownOverlay("Connection will end", "in 9 seconds.");
  Choose(kAbout, at::kOverlayBlack);
  Choose(kTopMost, at::kOverlayTitle);
  Choose(kHelp, at::kLastRow);
  EXPECT_EQ(opened.size(), 4u);
  EXPECT_EQ(host.ShownBoxes().size(), 1u);
  // Chosen twice in this test, once on the strip and once on the overlay, so the mark is back
  // where it started.
  EXPECT_TRUE(form->TopMost1.Checked());
  EXPECT_EQ(helps.size(), 1u);
  EXPECT_TRUE(form->Shape1.Visible());
  EXPECT_FALSE(Collapsed());
}

TEST_F(PopupMenuTest, ExitWhileOnLineLeavesTheConnectionUp) {
  ras.Add(platform::RASCS_Connected);
  // Two seconds take in the search for a connection at 1.5 s, which puts the monitor on line
  // before Exit is chosen.
  host.Advance(2000);
  ASSERT_EQ(form->Label3.Caption(), "ON LINE");
  ASSERT_TRUE(form->Timer1.Enabled());

  Choose(kExit);
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(host.QuitWasRequested());
  EXPECT_TRUE(ras.HangUps().empty());
  EXPECT_TRUE(host.ShownBoxes().empty()) << "no confirmation";
  // The loop takes the quit request at once.
  const std::uint64_t before = host.Now();
  app.Run();
  EXPECT_EQ(host.Now(), before);
  // Checked again because the loop has run since the first check, and leaving it must not hang up
  // either.
  EXPECT_TRUE(ras.HangUps().empty());
}

TEST_F(PopupMenuTest, SeparatorsRunNothing) {
  Choose(1);
  Choose(4);
  EXPECT_TRUE(form->TopMost1.Checked());
  EXPECT_FALSE(app.Terminated());
  EXPECT_TRUE(helps.empty());
  EXPECT_TRUE(host.ShownBoxes().empty());
}

}  // namespace
}  // namespace uitest
