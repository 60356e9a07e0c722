/*
 * Builds a headless main window around a real Monitor and records what the monitor does to it. The
 * Rig constructor creates the controls and timers, binds the handlers through the window's own
 * binding, connects the fakes to the trace and then sends WindowCreated; the destructor sends
 * WindowDestroyed. Bound handlers go through Run, which calls the monitor, brings the trace up to
 * date and then gives the test a look through afterEvent. The remaining methods click on the
 * window or read back its timers, pictures and drawn text.
 */
#include "tests/monitor/rig.h"

#include <algorithm>

#include "ui/monitor_binding.h"

namespace monitor_test {

namespace {

fw::Font Big() {
  fw::Font f;
  f.pixelHeight = 19;
  f.bold = true;
  return f;
}

}  // namespace

void TestHost::Sleep(unsigned ms) {
  if (trace) trace->Add("sleep " + std::to_string(ms));
  HeadlessHost::Sleep(ms);
}

// Members are built in the order rig.h declares them, and monitor comes after the controls, timers
// and fakes, so all of these exist when MonitorWindow() and Services hand them over. Timer2 is the
// one timer created running.
Rig::Rig()
    : Image1(form, "Image1", 128, 4, 32, 32, nullptr),
      Image2(form, "Image2", 128, 4, 32, 32, nullptr),
      Image3(form, "Image3", 128, 4, 32, 32, nullptr),
      Image4(form, "Image4", 128, 4, 32, 32, nullptr),
      Image5(form, "Image5", 128, 4, 32, 32, nullptr),
      Image6(form, "Image6", 128, 4, 32, 32, nullptr),
      Image7(form, "Image7", 128, 4, 32, 32, nullptr),
      Image8(form, "Image8", 128, 4, 32, 32, nullptr),
      Image9(form, "Image9", 128, 4, 32, 32, nullptr),
      Image10(form, "Image10", 232, 8, 48, 48, nullptr),
      Image11(form, "Image11", 9, 8, 48, 48, nullptr),
      Image12(form, "Image12", 232, 8, 48, 48, nullptr),
      Image13(form, "Image13", 9, 8, 48, 48, nullptr),
      Label4(form, nullptr, "Label4", {105, 56, 79, 24}, "00:00:00", Big(), false),
      Shape1(form, "Shape1", {0, 0, 289, 138}, fw::clBlack, fw::clBlack),
      Label5(form, nullptr, "Label5", {20, 30, 250, 24}, "", Big(), false),
      Label6(form, nullptr, "Label6", {20, 60, 250, 24}, "", Big(), false),
      Panel1(form, "Panel1", {8, 96, 273, 34}, fw::clBlack),
      Label3(form, &Panel1, "Label3", {0, 0, 10, 10}, "OFF LINE", Big(), false, fw::Alignment::Center),
      CheckBox1(form, "CheckBox1", {8, 96, 273, 17}, "Auto Disconnect after                minutes"),
      CheckBox2(form, "CheckBox2", {8, 114, 273, 17}, "Auto Shutdown when disconnected"),
      Edit1(form, "Edit1", {128, 96, 40, 17}, "60"),
      BitBtn1(form, "BitBtn1", {100, 100, 89, 25}, "Cancel", nullptr, true),
      BitBtn2(form, "BitBtn2", {100, 100, 89, 25}, "Cancel", nullptr, true),
      Timer1(app.Timers(), "Timer1", 70, false),
      Timer2(app.Timers(), "Timer2", 1500, true),
      Timer3(app.Timers(), "Timer3", 100, false),
      Timer4(app.Timers(), "Timer4", 1000, false),
      Timer5(app.Timers(), "Timer5", 1000, false),
      monitor(MonitorWindow(), monitor::Services{ras, stats, cues, shutdown, &notes}) {
  // Label3 starts as a 10 by 10 placeholder and gets its place from the panel. Click and
  // StatusOnScreen both work from that rectangle.
  Panel1.AlignClient(Label3);
  // What stays visible is beacon frame 1, pictures 10 and 11, the clock and the status panel.
  // Images 10 and 12 share one place, as do 11 and 13, so one of each pair has to be hidden.
  for (fw::Control* c : std::initializer_list<fw::Control*>{
           &Image2, &Image3, &Image4, &Image5, &Image6, &Image7, &Image8, &Image9, &Image12, &Image13,
           &CheckBox1, &CheckBox2, &Edit1, &Shape1, &Label5, &Label6, &BitBtn1, &BitBtn2})
    c->SetVisible(false);

  // The handlers, bound by the main window's own binding.
  ui::BindMonitorHandlers(MonitorWindow(), monitor, [this](ui::MonitorHandler h) { return Bound(h); });

  cues.clock = [this] { return host.Now(); };
  // The qualified call bypasses TestHost::Sleep, so the time a waiting cue takes passes without a
  // "sleep" entry in the trace.
  cues.block = [this](unsigned ms) { host.HeadlessHost::Sleep(ms); };
  cues.capture = [this] { return StatusOnScreen(); };
  host.trace = &trace;
  // The depth goes up before whileBoxOpen runs, because that callback may advance time and let a
  // timer open a second box inside the first. deepestBox would then be 2.
  host.OnBox = [this](const fw::HeadlessHost::BoxRecord& box) {
    trace.Add("box " + box.text);
    deepestBox = std::max(deepestBox, ++boxDepth);
    if (whileBoxOpen) whileBoxOpen();
    --boxDepth;
  };
  trace.Watch("status", [this] { return Label3.Caption(); });
  trace.Watch("timers", [this] { return Running(); });

  // Sent after the hooks and watches are in place, so that they see whatever it sets off.
  monitor.WindowCreated();
  host.PaintPending();
}

Rig::~Rig() {
  monitor.WindowDestroyed();
}

// Makes a new Window on each call. The overlay callback asks for another one when it runs instead
// of capturing the Window it belongs to.
monitor::Window Rig::MonitorWindow() {
  return monitor::Window{app,
                         form,
                         {&Image1, &Image2, &Image3, &Image4, &Image5, &Image6, &Image7, &Image8, &Image9},
                         Image10,
                         Image11,
                         Image12,
                         Image13,
                         Label3,
                         Label4,
                         Panel1,
                         CheckBox1,
                         CheckBox2,
                         Edit1,
                         Shape1,
                         Label5,
                         Label6,
                         BitBtn1,
                         BitBtn2,
                         Timer1,
                         Timer2,
                         Timer3,
                         Timer4,
                         Timer5,
                         // The window's own countdown overlay.
                         [this](const std::string& title, const std::string& line) {
                           ui::ShowCountdownOverlay(MonitorWindow(), title, line);
                         }};
}

std::function<void()> Rig::Bound(void (monitor::Monitor::*handler)()) {
  return [this, handler] { Run(handler); };
}

// Handlers can nest when whileBoxOpen advances time. The trace is synced after each of them, but
// afterEvent waits until depth_ is back to 0, because an outer handler may be halfway through its
// changes.
void Rig::Run(void (monitor::Monitor::*handler)()) {
  ++depth_;
  (monitor.*handler)();
  --depth_;
  trace.Sync();
  if (depth_ == 0 && afterEvent) afterEvent();
}

// The click goes to the point, not to the control: whatever covers the centre receives it. A
// rectangle at 105, 56 of size 79 by 24 gives 144, 68.
void Rig::Click(const fw::Control& c) {
  const fw::Rect r = c.ScreenRect();
  host.Click(form, r.left + r.width / 2, r.top + r.height / 2);
}

// Numbers are in ascending order, so a given set of timers has one spelling and can be compared as
// text.
std::string Rig::Running() const {
  std::string out;
  const fw::Timer* timers[] = {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5};
  for (int i = 0; i < 5; ++i) {
    if (!timers[i]->Enabled()) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(i + 1);
  }
  return out.empty() ? "-" : out;
}

fw::Picture* Rig::Beacon(int n) {
  fw::Picture* frames[] = {&Image1, &Image2, &Image3, &Image4, &Image5, &Image6, &Image7, &Image8, &Image9};
  return frames[n - 1];
}

std::vector<int> Rig::VisibleFrames() const {
  const fw::Picture* frames[] = {&Image1, &Image2, &Image3, &Image4, &Image5,
                                 &Image6, &Image7, &Image8, &Image9};
  std::vector<int> out;
  for (int i = 0; i < 9; ++i)
    if (frames[i]->Visible()) out.push_back(i + 1);
  return out;
}

std::vector<int> Rig::VisibleLights() const {
  std::vector<int> out;
  const fw::Picture* lights[] = {&Image10, &Image11, &Image12, &Image13};
  for (int i = 0; i < 4; ++i)
    if (lights[i]->Visible()) out.push_back(10 + i);
  return out;
}

// Reads the drawn text instead of Caption(), so a caption that was changed but not yet painted can
// be told apart.
std::vector<std::string> Rig::StatusOnScreen() const {
  return host.Screen().TextsIn(Label3.ScreenRect());
}

platform::HRASCONN MonitorTest::Connect(std::vector<Step> steps) {
  const platform::HRASCONN conn = rig->ras.Add();
  rig->ras.Script(conn, std::move(steps));
  return conn;
}

}  // namespace monitor_test
