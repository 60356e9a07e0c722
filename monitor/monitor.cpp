#include "monitor/monitor.h"

#include <utility>

namespace monitor {

Monitor::Monitor(Window window, Services services) : w_(std::move(window)), s_(services) {
  clockCaption_.reserve(32);
}

void Monitor::WindowCreated() {
  for (int i = 0; i < 8; ++i) state.clockText[i] = '0';
  state.clockText[2] = ':';
  state.clockText[5] = ':';
  state.shutdownDigit[0] = '9';
  state.disconnectDigit[0] = '9';
  state.fullHeight = w_.form.ClientHeight();
  // Without statistics the key stays unusable and every counter read fails; the lights
  // then stay idle, so the result is not examined.
  (void)s_.stats.Open(platform::kStatsKey);
  state.perfKey = &s_.stats;
}

void Monitor::WindowDestroyed() {
  if (state.perfKey != &s_.stats) return;
  state.perfKey->Close();
  state.perfKey = nullptr;
}

}  // namespace monitor
