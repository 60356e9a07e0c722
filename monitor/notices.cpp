// What the desktop is told, when the user asked for notifications: a line that went down by
// itself, and the start of each countdown, so that someone not looking at the window (or
// listening to a screen reader) learns of it in time.
#include "monitor/countdown_line.h"
#include "monitor/monitor.h"

namespace monitor {

void Monitor::NoteLineDropped() {
  // A hang-up from the window or by the limit stops Timer3 first, so it never gets here.
  if (s_.notifier == nullptr || dropNoted_) return;
  dropNoted_ = true;
  s_.notifier->Post({"Connection lost",
                     "The line went down by itself. Quorvane is watching for the next call.",
                     "",
                     {},
                     -1,
                     false});
}

void Monitor::NoteDisconnectCountdown() {
  // Told at the countdown's first tick, wherever its digit stands; a countdown that resumes
  // on the next call after a drop is the same countdown.
  if (s_.notifier == nullptr || disconnectCountdownNoted_) return;
  disconnectCountdownNoted_ = true;
  s_.notifier->Post({"Connection will end", CountdownLine(state.disconnectDigit[0]), "", {}, 10'000, false});
}

void Monitor::NoteShutdownCountdown() {
  // A second start changes nothing of the countdown that runs, so it is not told again.
  if (s_.notifier == nullptr || shutdownCountdownNoted_) return;
  shutdownCountdownNoted_ = true;
  s_.notifier->Post({"The computer will power off", "in 10 seconds. Cancel ends Quorvane instead.", "Cancel",
                     [this] { BitBtn1Click(); }, 11'000, true});
}

}  // namespace monitor
