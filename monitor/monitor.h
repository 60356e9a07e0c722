#pragma once
// Every handler of the connection monitor: cues, the connection watch, the activity
// display, the on-line clock, auto-disconnect and auto-shutdown. The main window binds
// its events to these; each runs to completion on the GUI thread.
#include <cstdint>
#include <string>

#include "monitor/connection_list.h"
#include "monitor/state.h"
#include "monitor/window.h"
#include "platform/dialup.h"

namespace monitor {

enum class OffLineForm { Plain, WithHangUpCue, AfterLoss };

class Monitor {
 public:
  Monitor(Window window, Services services);

  // The window's construction, after its elements exist: the clock text, the two
  // countdown digits, the restore height and the statistics key.
  void WindowCreated();
  // The window is going away: the statistics key is closed with it.
  void WindowDestroyed();

  // Timer handlers.
  void Timer1Timer();  // beacon, traffic lights and click
  void Timer2Timer();  // seeking a connection
  void Timer3Timer();  // following the watched connection's state
  void Timer4Timer();  // the on-line clock and the auto-disconnect step
  void Timer5Timer();  // the shutdown countdown

  // Element handlers.
  void Label3Click();     // manual hang-up
  void Label4Click();     // clock reset
  void CheckBox1Click();  // the auto-disconnect limit from the minutes text
  void BitBtn1Click();    // Cancel of the shutdown countdown
  void BitBtn2Click();    // Cancel of the auto-disconnect countdown

  // Shared steps.
  void PlayCue(const char* fileName, bool wait);
  // Lists the active connections into `list`; result 0 with the list filled, anything
  // else a failure. The list's memory goes back with `list`.
  std::uint32_t EnumerateConnections(ConnectionList& list);
  void HangUpAll();
  void ShowOffLine(OffLineForm form);
  void BeginShutdownCountdown();
  void CheckAutoDisconnect();

  // Desktop notifications, when a notifier was given: a line that drops by itself, and the
  // start of either countdown (the shutdown's with a Cancel that is BitBtn1's).
  void NoteLineDropped();
  void NoteDisconnectCountdown();
  void NoteShutdownCountdown();

  // Where connection lists take their memory from (the heap unless a test says otherwise).
  void UseListMemory(const ListMemory& memory) { memory_ = memory; }

 private:
  void ShowListError();
  // One counter into its sample; false when the value could not be read whole.
  bool ReadCounter(const char* valueName, std::uint8_t (&sample)[kSampleBytes]);
  static void AdvanceClock(char (&clock)[9]);

  Window w_;
  Services s_;
  ListMemory memory_ = HeapMemory();
  bool listErrorOpen_ = false;
  // Each drop and each auto-disconnect countdown is told once.
  bool dropNoted_ = false;
  bool disconnectCountdownNoted_ = false;
  bool shutdownCountdownNoted_ = false;
  // The caption with the clock, rebuilt in place every second: its room is made once.
  std::string clockCaption_;
};

}  // namespace monitor
