#pragma once
// The program's start, on whatever host the application object was built: the single-copy
// check, the application's title and help file, the main window and the message loop.
#include "framework/application.h"
#include "monitor/window.h"
#include "platform/window_search.h"

namespace app {

// Runs until the message loop takes a quit request; returns 0 on every path. A copy that
// finds another copy's window showing the plain title still builds and shows its own
// window, and its loop then takes the quit request asked for at the start.
int RunEntryPoint(fw::Application& application, platform::WindowSearch& search, monitor::Services services);

}  // namespace app
