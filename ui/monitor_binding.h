#pragma once
// How the main window's events reach the connection monitor, and the countdown overlay the
// monitor asks for. The window and the monitor's test rig both build on these, so a binding
// changed here changes what the monitor's tests exercise.
#include <functional>
#include <string>

#include "monitor/monitor.h"
#include "monitor/window.h"

namespace ui {

using MonitorHandler = void (monitor::Monitor::*)();
// Turns a handler into the event callback that runs it. The window calls the handler as it
// is; the test rig also brings its trace up to date after it.
using HandlerRunner = std::function<std::function<void()>(MonitorHandler)>;

// Binds the timers, the status line, the clock, the auto-disconnect settings and both
// Cancel buttons to the monitor's handlers.
void BindMonitorHandlers(const monitor::Window& w, monitor::Monitor& monitor, const HandlerRunner& run);

// The black countdown overlay with a title and a line. The Cancel buttons, the client height
// and the restore strip are the callers' business: a collapsed window stays collapsed with
// the countdown running behind its strip.
void ShowCountdownOverlay(const monitor::Window& w, const std::string& title, const std::string& line);

}  // namespace ui
