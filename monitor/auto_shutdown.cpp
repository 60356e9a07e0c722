// The shutdown countdown after a call has ended, and its Cancel.
#include "monitor/countdown_line.h"
#include "monitor/monitor.h"

namespace monitor {

void Monitor::BeginShutdownCountdown() {
  // All monitoring stops; the window keeps what it shows until the first countdown tick.
  w_.Timer1.SetEnabled(false);
  w_.Timer2.SetEnabled(false);
  w_.Timer3.SetEnabled(false);
  w_.Timer4.SetEnabled(false);
  w_.Timer5.SetEnabled(true);
  w_.form.SetPosition(fw::Position::poScreenCenter);
  NoteShutdownCountdown();
}

void Monitor::Timer5Timer() {
  const std::string line = CountdownLine(state.shutdownDigit[0]);
  // The product's own title, also on Linux: keep it as it is.
  if (w_.ShowCountdownOverlay) w_.ShowCountdownOverlay("Windows will shutdown", line);
  w_.BitBtn2.SetVisible(false);
  w_.BitBtn1.SetVisible(true);
  --state.shutdownDigit[0];
  if (state.shutdownDigit[0] != '0' - 1) return;
  // The last digit has been shown: the program ends whether or not the system agrees.
  w_.Timer5.SetEnabled(false);
  (void)s_.shutdown.RequestShutdown();
  w_.app.Terminate();
}

void Monitor::BitBtn1Click() {
  // Cancel ends the monitor without a shutdown.
  state.shutdownDigit[0] = '9';
  w_.Timer5.SetEnabled(false);
  w_.app.Terminate();
}

}  // namespace monitor
