/*
 * Builds the main form on a headless host and a simulated line, and steps their clock for the
 * benchmarks. The monitor's state and ui::Form1 are process-wide, so a second window built while
 * one is alive would reset the state under the first.
 */
#include "bench/headless_window.h"

#include <stdexcept>
#include <string>

#include "monitor/state.h"
#include "res/product/product.h"

namespace bench {

namespace {

platform::Scenario Parse(std::string_view script) {
  platform::Scenario scenario;
  const std::string error = platform::ParseScenario(script, &scenario);
  if (!error.empty()) throw std::runtime_error("bench scenario: " + error);
  return scenario;
}

}  // namespace

void QuietHost::WindowChanged(fw::Form& form, fw::WindowProperty what) {
  // Only a change of height affects what the headless screen shows.
  if (what == fw::WindowProperty::ClientHeight) HeadlessHost::WindowChanged(form, what);
}

std::string OnLineScript(unsigned txRate, unsigned rxRate) {
  return "at 0 connect \"Bench ISP\"\n"
         "at 300 state PORT_OPENED\n"
         "at 600 state CONNECT_DEVICE\n"
         "at 900 state ALL_DEVICES_CONNECTED\n"
         "at 1200 state AUTHENTICATE\n"
         "at 1500 state AUTHENTICATED\n"
         "at 1800 state CONNECTED\n"
         "at 1800 rate tx=" +
         std::to_string(txRate) + " rx=" + std::to_string(rxRate) + "\n";
}

// The line's clock reads host and lineAheadMs, so both must stay declared before line in the
// class.
HeadlessWindow::HeadlessWindow(std::string_view script, platform::StatKey* counters)
    : line(Parse(script), [this] { return host.NowMs() + lineAheadMs; }) {
  // The monitor's state is process-wide; each window starts from its initial values.
  monitor::ResetState();
  app.Initialize();
  app.SetTitle(product::kStartTitle);
  app.SetHelpFile("Quorv.hlp");
  ui::TForm1::ProvideServices({line, counters ? *counters : line, cues, shutdown});
  app.CreateForm(ui::Form1);
  form = ui::Form1;
  host.PaintPending();
}

HeadlessWindow::~HeadlessWindow() = default;

// Checks the timer before each 10 ms step, so a limit of 0 only tests it and a limit of 25 can run
// to 30.
bool HeadlessWindow::WaitOnLine(std::uint64_t limitMs) {
  const std::uint64_t end = host.Now() + limitMs;
  while (!form->Timer1.Enabled() && host.Now() < end) host.Advance(10);
  return form->Timer1.Enabled();
}

// Timer1 is among those stopped, and WaitOnLine tests it, so wait for the call first.
void HeadlessWindow::StopTimers() {
  for (fw::Timer* t : {&form->Timer1, &form->Timer2, &form->Timer3, &form->Timer4, &form->Timer5})
    t->SetEnabled(false);
}

}  // namespace bench
