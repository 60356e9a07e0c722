#pragma once
// What the tray icon shows of the window and the monitor: a tooltip with the status line,
// the clock and, while on line, the bytes this call sent and received; and the menu, whose
// commands run the window's own handlers. Nothing here needs a display or a bus.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/tray/status_notifier_tray.h"
#include "ui/tform1.h"

namespace app {

enum TrayCommand : int { kTrayShow = 1, kTrayHangUp = 2, kTrayTopMost = 3, kTrayAbout = 5, kTrayExit = 6 };

struct TrayView {
  std::string title;
  std::string description;
  std::vector<platform::TrayMenuItem> menu;
};

class TrayStatus {
 public:
  // Reads the window (null before it exists), the monitor's state and its statistics key
  // now. A call's byte counts start from the counters' first reading after the call was
  // found; they live in this object only.
  TrayView Read(ui::TForm1* form);

  // Runs a chosen command the way the window's own element or menu item would; a greyed
  // command that was chosen from a menu shown before it greyed does nothing.
  static void Run(int command, ui::TForm1* form, const std::function<void()>& raise);

 private:
  struct Sample {
    std::uint64_t sent = 0, received = 0;
  };
  static std::optional<Sample> ReadCounters();

  bool tracking_ = false;  // a call was being followed at the last reading
  std::optional<Sample> base_;
};

// "512 bytes", "1.2 kB", "3.4 MB", "5.6 GB": what a person reads at a glance.
std::string FormatBytes(std::uint64_t bytes);

}  // namespace app
