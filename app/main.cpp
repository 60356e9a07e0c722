// Quorvane's executable: the command line, then the start-up on the FLTK host with the
// backends the command line chose.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/backends.h"
#include "app/desktop_notes.h"
#include "app/entry_point.h"
#include "app/options.h"
#include "app/tray_icon.h"
#include "framework/application.h"
#include "framework/fltk/fltk_host.h"
#include "framework/fltk/form_window.h"
#include "res/pictures/pictures.h"
#include "res/product/product.h"

int main(int argc, char** argv) {
  const app::ParsedOptions parsed = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "quorvane: " << parsed.error << "\nTry 'quorvane --help' for more information.\n";
    return 2;
  }
  if (parsed.options.help) {
    std::cout << app::UsageText();
    return 0;
  }
  if (parsed.options.version) {
    std::cout << product::kVersionLine << '\n';
    return 0;
  }

  platform::Scenario script;
  if (const std::string error = app::Backends::LoadScript(parsed.options, &script); !error.empty()) {
    std::cerr << "quorvane: " << error << '\n';
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::cerr << "quorvane: no X display to show the window on (DISPLAY is not set)\n";
    return 1;
  }

  fw::FltkHost host(fw::FltkHostOptions{.xclass = product::kWindowClass});
  host.SetIcon(res::kWindowIconLines);
  const auto backends =
      app::Backends::Build(parsed.options, std::move(script), [&host] { return host.NowMs(); });

  // Declared before the application, whose title observer uses it.
  app::TrayIcon tray([&host] { host.Raise(); });
  // Notifications only when asked for: without --notify no connection to the bus is made.
  std::unique_ptr<app::DesktopNotes> notes;
  if (parsed.options.notify) notes = std::make_unique<app::DesktopNotes>();
  fw::Application application(host);
  tray.Attach(application);
  if (notes) {
    notes->Attach(application);
    // The program ends right after the request; the notifier sends what it holds as it goes.
    backends->PowerOff().OnRefused = [n = notes.get()](const std::string& reason) {
      n->Post({"The computer was not powered off", reason, "", {}, -1, true});
    };
  }
  application.OnTitleChanged = [&tray](const std::string&) { tray.Refresh(); };
  platform::HelpService& help = backends->Help();
  application.OnHelp = [&help](const std::string& file, unsigned command, unsigned long data) {
    help.Open(file.c_str(), command, data);
  };
  monitor::Services services = backends->Services();
  services.notifier = notes.get();
  // The buses are joined once the window has been painted: libsystemd and the libraries it
  // needs are opened at their first call (app/bus_library_calls.cpp), so not before the
  // window shows. A call that came up meanwhile is found by the first listing, as before.
  fw::fltk::AfterFirstPaint([&backends, &tray, &notes] {
    backends->StartBuses();
    tray.Start();
    if (notes) notes->Start();
  });
  const int status = app::RunEntryPoint(application, backends->Search(), services);
  // A refused power-off has been told on stderr; the status says it too.
  return status != 0 ? status : backends->PowerOff().ExitStatus();
}
