/*
 * Turns the window's captions, the monitor's state and the statistics counters into one TrayView,
 * and sends a chosen menu command back to the window's handlers. Read compares each reading with
 * the tracking flag and base kept from the last one, to tell a continuing call from a new one. The
 * ids it puts in the menu are the ones Run switches on.
 */
#include "app/tray_status.h"

#include <cstdio>

#include "monitor/state.h"
#include "platform/counters.h"
#include "res/product/product.h"

namespace app {

namespace {

// A counter value is a little-endian number of up to eight bytes.
std::optional<std::uint64_t> ReadCounter(platform::StatKey& key, const char* name) {
  std::uint8_t data[8] = {};
  std::uint32_t size = sizeof data;
  if (key.QueryValue(name, data, &size) != platform::kStatSuccess || size > sizeof data) return std::nullopt;
  std::uint64_t value = 0;
  // The first byte is the lowest: 0x10 0x27 gives 16 + 39 * 256 = 10000. The cast precedes the
  // shift because the fifth byte is shifted by 32, too far for an int.
  for (std::uint32_t i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(data[i]) << (8 * i);
  return value;
}

}  // namespace

std::string FormatBytes(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char* units[] = {"kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000.0;
  int unit = 0;
  // The bound is 999.95 because %.1f would print such a value as 1000.0: 999950 bytes becomes 1.0
  // MB, not 1000.0 kB.
  while (value >= 999.95 && unit < 3) {
    value /= 1000.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

std::optional<TrayStatus::Sample> TrayStatus::ReadCounters() {
  platform::StatKey* key = monitor::state.perfKey;
  if (key == nullptr) return std::nullopt;
  auto sent = ReadCounter(*key, platform::kBytesXmit);
  auto received = ReadCounter(*key, platform::kBytesRecvd);
  // One failed counter discards both, and Read then leaves the base alone and omits the traffic
  // line.
  if (!sent || !received) return std::nullopt;
  return Sample{*sent, *received};
}

TrayView TrayStatus::Read(ui::TForm1* form) {
  TrayView view;
  view.title = product::kName;
  const bool tracking = form != nullptr && monitor::state.seeking != 1;
  const bool online = tracking && monitor::state.onlinePending == 0;
  if (!tracking) base_.reset();
  if (tracking && !tracking_) base_.reset();  // a new call
  tracking_ = tracking;

  if (form != nullptr) {
    view.description = form->Label3.Caption() + "\n" + form->Label4.Caption();
    if (tracking) {
      // Read while tracking, not just on line, so bytes exchanged while the call still connects
      // count towards its totals.
      if (auto now = ReadCounters()) {
        // The first reading of the call is its start; counters that fell back belong to an
        // interface made anew, which counts from zero.
        if (!base_) base_ = *now;
        // Without this the unsigned subtraction below would wrap: with a base of 5000 and a
        // reading of 200, the zeroed base gives 200.
        if (now->sent < base_->sent || now->received < base_->received) base_ = Sample{};
        if (online) {
          view.description += "\nSent " + FormatBytes(now->sent - base_->sent) + ", received " +
                              FormatBytes(now->received - base_->received);
        }
      }
    }
  }

  const bool topMost = form == nullptr || form->TopMost1.Checked();
  view.menu = {
      {kTrayShow, "_Show", false, true, false, false},
      {kTrayHangUp, "_Hang up", false, tracking, false, false},
      {kTrayTopMost, "_Top Most", false, form != nullptr, true, topMost},
      {4, "", true, true, false, false},
      {kTrayAbout, "_About...", false, form != nullptr, false, false},
      {kTrayExit, "E_xit", false, form != nullptr, false, false},
  };
  return view;
}

void TrayStatus::Run(int command, ui::TForm1* form, const std::function<void()>& raise) {
  // Show needs only the callback, so it is handled before the null check and works without a
  // window.
  if (command == kTrayShow) {
    if (raise) raise();
    return;
  }
  if (form == nullptr) return;
  switch (command) {
    case kTrayHangUp:
      // The click on the status line, auto-shutdown check and all.
      if (monitor::state.seeking != 1) form->Monitor().Label3Click();
      return;
    case kTrayTopMost:
      form->TopMost1Click();
      return;
    case kTrayAbout:
      form->About1Click();
      return;
    case kTrayExit:
      form->Exit1Click();
      return;
    default:
      return;
  }
}

}  // namespace app
