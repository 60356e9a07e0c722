// The entry point on the headless host: the single-copy rule, the application's settings,
// and the guard around start-up.
#include "app/entry_point.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/headless_host.h"
#include "framework/message_box.h"
#include "monitor/state.h"
#include "platform/fake/fake_dialup.h"
#include "platform/fake/fake_shutdown.h"
#include "platform/fake/fake_stat_key.h"
#include "platform/fake/recording_cue_player.h"
#include "ui/tform1.h"

namespace {

class FakeWindowSearch : public platform::WindowSearch {
 public:
  bool Exists(const char* className, const char* title) override {
    asked.push_back(std::string(className) + "|" + title);
    return found;
  }
  bool found = false;
  std::vector<std::string> asked;
};

// A statistics key whose opening fails with the framework's exception, or another kind.
template <class E>
class ThrowingStatKey : public platform::fake::FakeStatKey {
 public:
  std::int32_t Open(const char*) override { throw E("Statistics are not available"); }
};

class EntryPointTest : public testing::Test {
 protected:
  EntryPointTest() {
    monitor::ResetState();
    host.runLimitMs = 10'000;
  }
  int Run(platform::StatKey& key) {
    return app::RunEntryPoint(application, search, {ras, key, cues, shutdown});
  }

  fw::HeadlessHost host;
  FakeWindowSearch search;
  platform::fake::FakeDialUp ras;
  platform::fake::FakeStatKey stats;
  platform::fake::RecordingCuePlayer cues;
  platform::fake::FakeShutdown shutdown;
  fw::Application application{host};
};

TEST_F(EntryPointTest, FirstCopyRunsUntilQuit) {
  EXPECT_EQ(Run(stats), 0);
  EXPECT_EQ(search.asked, std::vector<std::string>{"TForm1|Quorvane v1.0"});
  EXPECT_EQ(application.Title(), "Quorvane v1.0 ");
  EXPECT_EQ(application.HelpFile(), "Quorv.hlp");
  ASSERT_NE(ui::Form1, nullptr);
  EXPECT_EQ(application.MainForm(), ui::Form1);
  EXPECT_EQ(ui::Form1->Caption(), "Quorvane v1.0");
  // The loop ran (the host gives up after its limit, since nothing asked to quit).
  EXPECT_GE(host.Now(), 10'000u);
  EXPECT_FALSE(application.Terminated());
}

TEST_F(EntryPointTest, SecondCopyBuildsItsWindowAndEndsAtOnce) {
  search.found = true;
  EXPECT_EQ(Run(stats), 0);
  EXPECT_TRUE(application.Terminated());
  // Steps 2 to 6 all ran: settings, window (with its statistics key), and the loop.
  EXPECT_EQ(application.Title(), "Quorvane v1.0 ");
  EXPECT_EQ(application.HelpFile(), "Quorv.hlp");
  ASSERT_NE(ui::Form1, nullptr);
  EXPECT_TRUE(stats.IsOpen());
  // The loop took the quit request before any timer fell due: no tick, no sound.
  EXPECT_EQ(host.Now(), 0u);
  EXPECT_EQ(ras.Calls().size(), 0u);
  EXPECT_TRUE(cues.Starts().empty());
}

TEST_F(EntryPointTest, FrameworkExceptionIsShownAndStartUpReturnsZero) {
  ThrowingStatKey<fw::Exception> failing;
  EXPECT_EQ(Run(failing), 0);
  ASSERT_EQ(host.ShownBoxes().size(), 1u);
  EXPECT_EQ(host.ShownBoxes()[0].text, "Statistics are not available.");
  EXPECT_EQ(host.ShownBoxes()[0].caption, "Quorvane v1.0 ");
  EXPECT_EQ(host.ShownBoxes()[0].flags, fw::MB_OK | fw::MB_ICONERROR);
  EXPECT_EQ(ui::Form1, nullptr);
  EXPECT_EQ(application.MainForm(), nullptr);
  EXPECT_EQ(host.Now(), 0u) << "the loop does not run after a failed start";
}

TEST_F(EntryPointTest, OtherExceptionsAreNotCaught) {
  ThrowingStatKey<std::logic_error> failing;
  EXPECT_THROW(Run(failing), std::logic_error);
  EXPECT_TRUE(host.ShownBoxes().empty());
}

}  // namespace
