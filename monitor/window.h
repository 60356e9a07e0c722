#pragma once
// The parts of the main window and of the system the monitor works on. The window layer
// builds the elements and binds their events to the Monitor's handlers; the monitor only
// sets and reads element properties and timers. What each element is for is said where the
// window declares it (ui/tform1.h); the names here are the same.
#include <functional>
#include <string>

#include "framework/application.h"
#include "framework/form.h"
#include "framework/graphic_controls.h"
#include "framework/panel.h"
#include "framework/timer.h"
#include "framework/windowed_controls.h"
#include "platform/counters.h"
#include "platform/cues.h"
#include "platform/dialup.h"
#include "platform/notifications.h"
#include "platform/shutdown.h"

namespace monitor {

struct Window {
  fw::Application& app;
  fw::Form& form;
  fw::Picture* beacon[9];  // Image1 (at rest) .. Image9
  fw::Picture& Image10;    // receive computer, idle
  fw::Picture& Image11;    // transmit computer, idle
  fw::Picture& Image12;    // receive computer, lit
  fw::Picture& Image13;    // transmit computer, lit
  fw::Label& Label3;       // the status line inside Panel1
  fw::Label& Label4;       // the on-line clock
  fw::Panel& Panel1;
  fw::CheckBox& CheckBox1;  // auto-disconnect on/off
  fw::CheckBox& CheckBox2;  // auto-shutdown when disconnected
  fw::Edit& Edit1;          // the minutes
  fw::Shape& Shape1;
  fw::Label& Label5;
  fw::Label& Label6;
  fw::BitBtn& BitBtn1;  // Cancel of the shutdown countdown
  fw::BitBtn& BitBtn2;  // Cancel of the auto-disconnect countdown
  fw::Timer& Timer1;
  fw::Timer& Timer2;
  fw::Timer& Timer3;
  fw::Timer& Timer4;
  fw::Timer& Timer5;
  // The window's black countdown overlay with a title and a line (a view mode of the window).
  std::function<void(const std::string& title, const std::string& line)> ShowCountdownOverlay;
};

struct Services {
  platform::DialUpService& ras;
  platform::StatKey& stats;
  platform::CuePlayer& cues;
  platform::ShutdownService& shutdown;
  // Desktop notifications of drops and countdowns; none unless the user asked for them.
  platform::Notifier* notifier = nullptr;
};

}  // namespace monitor
