#pragma once
// The real main window on the headless host, on a simulated line that follows the host's
// manual clock, with a cue player and a shutdown service that do nothing but count. The
// benchmarks and the soak run the monitor's handlers through it exactly as the program's
// timers would, without a display.
#include <cstdint>
#include <string_view>

#include "framework/application.h"
#include "framework/form.h"
#include "framework/headless_host.h"
#include "platform/cues.h"
#include "platform/shutdown.h"
#include "platform/sim/simulated_line.h"
#include "ui/tform1.h"

namespace bench {

// A headless host that keeps no record of window changes: the test host lists every one,
// which over a long soak would be the only memory that grows.
class QuietHost : public fw::HeadlessHost {
 public:
  void WindowChanged(fw::Form& form, fw::WindowProperty what) override;
};

class CountingCues : public platform::CuePlayer {
 public:
  void Play(const char*, bool) override { ++plays; }
  std::uint64_t plays = 0;
};

class NoShutdown : public platform::ShutdownService {
 public:
  platform::ShutdownResult RequestShutdown() override { return {}; }
};

// A scenario in which one call comes up, reaches ON LINE and stays there, with traffic at
// `txRate` and `rxRate` bytes per second.
std::string OnLineScript(unsigned txRate, unsigned rxRate);

class HeadlessWindow {
 public:
  // Builds the window on a line running `script` (see platform/sim/scenario.h). The
  // counters come from the line unless `counters` names another statistics key.
  explicit HeadlessWindow(std::string_view script, platform::StatKey* counters = nullptr);
  ~HeadlessWindow();
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  // Moves virtual time on until the beacon timer runs (the call is on line), at most
  // `limitMs`; returns whether it got there.
  bool WaitOnLine(std::uint64_t limitMs);
  // Stops every timer, so a benchmark can call one handler alone while the clock moves.
  void StopTimers();

  QuietHost host;
  // How far the line's clock runs ahead of the host's: a benchmark that calls a handler
  // alone moves the line on without the host painting in between.
  std::uint64_t lineAheadMs = 0;
  platform::SimulatedLine line;
  CountingCues cues;
  NoShutdown shutdown;
  fw::Application app{host};
  ui::TForm1* form = nullptr;
};

}  // namespace bench
