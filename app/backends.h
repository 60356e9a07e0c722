#pragma once
// The services the command line chooses, built and owned together: the dial-up line and
// its byte counters (NetworkManager and sysfs, or a simulated line), the shutdown request,
// the sound cues, the help viewer and the single-copy window search.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/shutdown_report.h"
#include "monitor/window.h"
#include "platform/help.h"
#include "platform/sim/scenario.h"
#include "platform/window_search.h"

namespace app {

class NmBusPump;

class Backends {
 public:
  // The simulated line's script for --demo or --scenario, read before the display is
  // opened so that a bad file is reported for what it is. Returns the reason it could not
  // be read or parsed, or an empty string; without a simulated line it does nothing.
  static std::string LoadScript(const Options& options, platform::Scenario* script);
  // `nowMs` is the GUI host's clock, which a simulated line follows from its construction.
  static std::unique_ptr<Backends> Build(const Options& options, platform::Scenario script,
                                         std::function<std::uint64_t()> nowMs);
  ~Backends();
  Backends(const Backends&) = delete;
  Backends& operator=(const Backends&) = delete;

  monitor::Services Services();
  platform::HelpService& Help() { return *help_; }
  platform::WindowSearch& Search() { return *search_; }
  // The power-off request at the end of the shutdown countdown, and its outcome.
  ShutdownReport& PowerOff() { return *shutdown_; }
  // Joins NetworkManager's bus, which Build leaves for later so that the window can show
  // first; the first listing would join it too.
  void StartBuses();

 private:
  Backends();
  NmBusPump* nm_ = nullptr;  // the line, when it is NetworkManager's

  // The line's owners; ras_ and stats_ point into whichever is in use.
  std::unique_ptr<platform::DialUpService> line_;
  std::unique_ptr<platform::StatKey> counters_;
  platform::DialUpService* ras_ = nullptr;
  platform::StatKey* stats_ = nullptr;
  std::unique_ptr<ShutdownReport> shutdown_;
  std::unique_ptr<platform::CuePlayer> cues_;
  std::unique_ptr<platform::HelpService> help_;
  std::unique_ptr<platform::WindowSearch> search_;
};

}  // namespace app
