/*
 * Routes the window's events to the monitor and puts up the countdown overlay. Each handler passes
 * through one local function, which lets the caller's runner make the callback or, when the runner
 * is empty, makes a direct call. Those direct calls hold the monitor by reference, so it must
 * outlive them.
 */
#include "ui/monitor_binding.h"

namespace ui {

void BindMonitorHandlers(const monitor::Window& w, monitor::Monitor& monitor, const HandlerRunner& run) {
  const auto bound = [&](MonitorHandler handler) -> std::function<void()> {
    if (run) return run(handler);
    return [&monitor, handler] { (monitor.*handler)(); };
  };
  w.Timer1.OnTimer = bound(&monitor::Monitor::Timer1Timer);
  w.Timer2.OnTimer = bound(&monitor::Monitor::Timer2Timer);
  w.Timer3.OnTimer = bound(&monitor::Monitor::Timer3Timer);
  w.Timer4.OnTimer = bound(&monitor::Monitor::Timer4Timer);
  w.Timer5.OnTimer = bound(&monitor::Monitor::Timer5Timer);
  w.Label3.OnClick = bound(&monitor::Monitor::Label3Click);
  w.Label4.OnClick = bound(&monitor::Monitor::Label4Click);
  // The limit follows both the tick and every change of the minutes.
  w.CheckBox1.OnClick = bound(&monitor::Monitor::CheckBox1Click);
  w.Edit1.OnChange = bound(&monitor::Monitor::CheckBox1Click);
  w.BitBtn1.OnClick = bound(&monitor::Monitor::BitBtn1Click);
  w.BitBtn2.OnClick = bound(&monitor::Monitor::BitBtn2Click);
}

void ShowCountdownOverlay(const monitor::Window& w, const std::string& title, const std::string& line) {
  w.Label5.SetCaption(title);
  w.form.SetColor(fw::clBlack);
  // Windowed controls lie over the shape, so it cannot cover them and they are hidden one by one;
  // the pictures can stay visible behind it.
  w.Panel1.SetVisible(false);
  w.CheckBox1.SetVisible(false);
  w.CheckBox2.SetVisible(false);
  w.Edit1.SetVisible(false);
  w.Shape1.SetVisible(true);
  w.Label5.SetVisible(true);
  w.Label6.SetVisible(true);
  w.Label6.SetCaption(line);
}

}  // namespace ui
