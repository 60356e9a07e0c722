// Hanging up by itself once the on-line clock has counted the chosen minutes.
#include "monitor/countdown_line.h"
#include "monitor/minutes.h"
#include "monitor/monitor.h"

namespace monitor {

void Monitor::CheckBox1Click() {
  // Runs on a click of the check box and on every change of the minutes, keystroke by
  // keystroke; the product wraps like the unsigned arithmetic it is.
  state.disconnectLimit = ParseMinutes(w_.Edit1.Text()) * 60u;
}

void Monitor::CheckAutoDisconnect() {
  // All of this is unsigned arithmetic modulo 2^32: a limit below ten seconds gives no
  // countdown, because L - 10 wraps round, and the hang-up then comes without warning.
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
