// The on-line clock: counted seconds as HH:MM:SS in the window, the caption and the title.
#include <string>

#include "monitor/monitor.h"
#include "res/product/product.h"

namespace monitor {

void Monitor::AdvanceClock(char (&c)[9]) {
  // Digits advance by character code, ':' being the one after '9'. Every test runs on
  // every tick, whether or not a carry reached its position; the hours wrap after 99.
  ++c[7];
  if (c[7] == ':') c[7] = '0', ++c[6];
  if (c[6] == '6') c[6] = '0', ++c[4];
  if (c[4] == ':') c[4] = '0', ++c[3];
  if (c[3] == '6') c[3] = '0', ++c[1];
  if (c[1] == ':') c[1] = '0', ++c[0];
  if (c[0] == ':') c[0] = '0';
}

void Monitor::Timer4Timer() {
  AdvanceClock(state.clockText);
  ++state.onlineSeconds;  // unsigned: wraps, never capped
  if (state.onlineSeconds % 600u == 0) PlayCue("Remind.wav", false);
  // This may hang up and stop this very timer; the clock is published all the same.
  CheckAutoDisconnect();
  w_.Label4.SetCaption(state.clockText);
  w_.app.SetTitle(w_.Label4.Caption());
  clockCaption_.assign(product::kClockCaptionPrefix).append(w_.Label4.Caption());
  w_.form.SetCaption(clockCaption_);
}

void Monitor::Label4Click() {
  for (int i = 0; i < 8; ++i) state.clockText[i] = '0';
  state.clockText[2] = ':';
  state.clockText[5] = ':';
  w_.Label4.SetCaption(state.clockText);
  state.onlineSeconds = 0;
}

}  // namespace monitor
