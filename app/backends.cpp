#include "app/backends.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <utility>

#include <FL/x.H>

#include "app/nm_bus_pump.h"
#include "framework/fltk/display.h"
#include "platform/linux/logind_shutdown.h"
#include "platform/linux/nm_dialup.h"
#include "platform/linux/sysfs_stat_key.h"
#include "platform/linux/xdg_help.h"
#include "platform/sim/simulated_line.h"
#include "platform/sound/pulse_cue_player.h"
#include "platform/x11/x11_window_search.h"

#ifndef QUORVANE_DOCDIR
#define QUORVANE_DOCDIR "/usr/share/doc/quorvane"
#endif

namespace app {

namespace {

// A simulated call must never power the computer off: the request is only reported.
class SimulatedShutdown final : public platform::ShutdownService {
 public:
  platform::ShutdownResult RequestShutdown() override {
    std::fputs("quorvane: simulated line: the computer would be powered off now\n", stderr);
    return {};
  }
};

// Makes the player at its first cue: its construction is the first call into libpulse,
// which is opened then (see sound_library_calls.cpp), after the window has shown.
class PlayerAtFirstCue final : public platform::CuePlayer {
 public:
  void Play(const char* fileName, bool wait) override {
    if (!player_) player_ = std::make_unique<platform::PulseCuePlayer>();
    player_->Play(fileName, wait);
  }

 private:
  std::unique_ptr<platform::PulseCuePlayer> player_;
};

}  // namespace

Backends::Backends() = default;
Backends::~Backends() = default;

std::string Backends::LoadScript(const Options& options, platform::Scenario* script) {
  switch (options.source) {
    case LineSource::kDemo:
      return platform::ParseScenario(platform::SimulatedLine::BuiltInDemo(), script);
    case LineSource::kScenario:
      return platform::LoadScenarioFile(options.scenarioFile, script);
    case LineSource::kNetworkManager:
      break;
  }
  return "";
}

std::unique_ptr<Backends> Backends::Build(const Options& options, platform::Scenario script,
                                          std::function<std::uint64_t()> nowMs) {
  std::unique_ptr<Backends> b(new Backends());

  if (options.source == LineSource::kNetworkManager) {
    platform::NmDialUpOptions nmOptions;
    if (!options.types.empty()) nmOptions.types = options.types;
    nmOptions.all_types = options.allTypes;
    nmOptions.open_bus_at_start = false;
    auto pump = std::make_unique<NmBusPump>(std::move(nmOptions));
    b->nm_ = pump.get();
    // The counters sum the interfaces of the connections NetworkManager lists.
    const platform::NmDialUp& nm = pump->Service();
    b->counters_ = std::make_unique<platform::SysfsStatKey>(platform::SysfsStatKey::InterfaceSource{
        [&nm] { return nm.InterfacesGeneration(); }, [&nm] { return nm.IpInterfaces(); }});
    b->stats_ = b->counters_.get();
    b->ras_ = pump.get();
    b->line_ = std::move(pump);
    b->shutdown_ = std::make_unique<ShutdownReport>(std::make_unique<platform::LogindShutdown>(), std::cerr);
  } else {
    // One simulated line answers as both the dial-up service and its counters.
    auto line = std::make_unique<platform::SimulatedLine>(std::move(script), std::move(nowMs));
    b->ras_ = line.get();
    b->stats_ = line.get();
    b->line_ = std::move(line);
    b->shutdown_ = std::make_unique<ShutdownReport>(std::make_unique<SimulatedShutdown>(), std::cerr);
  }

  b->cues_ = std::make_unique<PlayerAtFirstCue>();
  b->help_ = std::make_unique<platform::XdgHelp>(QUORVANE_DOCDIR);
  // On the window's own connection, which the search opens a little earlier than the window.
  b->search_ = std::make_unique<platform::X11WindowSearch>([]() -> Display* {
    fw::fltk::OpenDisplay();
    return fl_display;
  });
  return b;
}

void Backends::StartBuses() {
  if (nm_) nm_->Start();
}

monitor::Services Backends::Services() {
  return {*ras_, *stats_, *cues_, *shutdown_};
}

}  // namespace app
