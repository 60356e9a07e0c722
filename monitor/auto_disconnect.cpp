// Hanging up by itself once the on-line clock has counted the chosen minutes.
#include "monitor/countdown_line.h"
#include "monitor/minutes.h"
#include "monitor/monitor.h"

namespace monitor {

void Monitor::CheckBox1Click() {
  // Runs on a click of the check box and on every change of the minutes, keystroke by
  // keystroke. Minutes whose seconds do not fit give the largest limit.
  state.disconnectLimit = ParseLimitSeconds(w_.Edit1.Text());
}

void Monitor::CheckAutoDisconnect() {
  // All of this is unsigned arithmetic modulo 2^32. Every non-zero limit the minutes give
  // is at least 60 seconds, so L - 10 does not wrap for them.
  const std::uint32_t s = state.onlineSeconds;
  const std::uint32_t limit = state.disconnectLimit;
  if (limit < s) return;
  if (!w_.CheckBox1.Checked()) return;
  if (s > limit - 10u) {
    w_.Timer1.SetEnabled(false);
    if (s == limit - 9u) PlayCue("AutoHu.wav", false);
    NoteDisconnectCountdown();
    if (w_.ShowCountdownOverlay)
      w_.ShowCountdownOverlay("Connection will end", CountdownLine(state.disconnectDigit[0]));
    w_.BitBtn2.SetVisible(true);
    --state.disconnectDigit[0];
  }
  if (s == limit) {
    disconnectCountdownNoted_ = false;
    Label3Click();
  }
}

void Monitor::BitBtn2Click() {
  w_.form.SetColor(fw::clGray);
  w_.Timer1.SetEnabled(true);
  w_.Shape1.SetVisible(false);
  w_.Label5.SetVisible(false);
  w_.Label6.SetVisible(false);
  w_.BitBtn2.SetVisible(false);
  w_.Panel1.SetVisible(true);
  state.disconnectLimit = 0;
  // Both changes run the bound CheckBox1Click at once when they change something; after
  // the second the limit is 0 in any case.
  w_.CheckBox1.SetChecked(false);
  w_.Edit1.SetText("0");
  state.disconnectDigit[0] = '9';
  disconnectCountdownNoted_ = false;
}

}  // namespace monitor
