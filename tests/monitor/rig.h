#pragma once
// A headless main window with exactly the elements the monitor works on, bound to a
// Monitor the way the real window binds them, on fake services and a manual clock. Every
// fake writes to one trace, which also notes each change of the status line and of the
// set of running timers at the moment it is seen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/form.h"
#include "framework/graphic_controls.h"
#include "framework/headless_host.h"
#include "framework/panel.h"
#include "framework/timer.h"
#include "framework/windowed_controls.h"
#include "monitor/monitor.h"
#include "monitor/state.h"
#include "platform/fake/fake_dialup.h"
#include "platform/fake/fake_shutdown.h"
#include "platform/fake/fake_stat_key.h"
#include "platform/fake/recording_cue_player.h"
#include "platform/fake/trace.h"
#include "platform/notify/recording_notifier.h"
#include "res/product/product.h"

namespace monitor_test {

using platform::fake::FakeDialUp;
using Step = FakeDialUp::Step;

// The headless host, with the monitor's own pause (not a waiting cue) put in the trace.
class TestHost : public fw::HeadlessHost {
 public:
  platform::fake::Trace* trace = nullptr;
  void Sleep(unsigned ms) override;
};

class Rig {
 public:
  Rig();
  ~Rig();

  platform::fake::Trace trace;
  TestHost host;
  fw::Application app{host};
  fw::Form form{app, "Form1", product::kCaption, {447, 0, 295, 163}, 289, 138};
  fw::Picture Image1, Image2, Image3, Image4, Image5, Image6, Image7, Image8, Image9;
  fw::Picture Image10, Image11, Image12, Image13;
  fw::Label Label4;
  fw::Shape Shape1;
  fw::Label Label5, Label6;
  fw::Panel Panel1;
  fw::Label Label3;
  fw::CheckBox CheckBox1, CheckBox2;
  fw::Edit Edit1;
  fw::BitBtn BitBtn1, BitBtn2;
  fw::Timer Timer1, Timer2, Timer3, Timer4, Timer5;

  FakeDialUp ras{&trace};
  platform::fake::FakeStatKey stats;
  platform::fake::RecordingCuePlayer cues{&trace};
  platform::fake::FakeShutdown shutdown{&trace};
  platform::RecordingNotifier notes;
  monitor::Monitor monitor;

  // Moves virtual time on, firing the timers that fall due.
  void Advance(std::uint64_t ms) { host.Advance(ms); }
  // A real click through the form's pointer dispatch at the centre of `c`.
  void Click(const fw::Control& c);
  // Runs one handler the way an event would, with the trace brought up to date after it.
  void Run(void (monitor::Monitor::*handler)());

  // The running timers, e.g. "1 3 4", or "-" when none runs.
  std::string Running() const;
  // The visible beacon frames (1 to 9), and the visible traffic pictures (10 to 13).
  std::vector<int> VisibleFrames() const;
  std::vector<int> VisibleLights() const;
  fw::Picture* Beacon(int n);
  // What the screen model shows inside the status line.
  std::vector<std::string> StatusOnScreen() const;

  // Runs after every outermost event handler (not after nested ones).
  std::function<void()> afterEvent;
  // Runs while an error box is open, before the user closes it.
  std::function<void()> whileBoxOpen;
  int boxDepth = 0, deepestBox = 0;

 private:
  std::function<void()> Bound(void (monitor::Monitor::*handler)());
  monitor::Window MonitorWindow();
  int depth_ = 0;
};

// Every test starts from the state's initial values and a freshly built window.
class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    monitor::ResetState();
    rig = std::make_unique<Rig>();
  }
  void TearDown() override { rig.reset(); }

  // A connection that comes up and is found at the next look (Timer2, 1500 ms).
  platform::HRASCONN Connect(std::vector<Step> steps);
  std::unique_ptr<Rig> rig;
};

}  // namespace monitor_test
