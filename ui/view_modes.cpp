// The window's view modes: the collapsed restore strip, the settings in place of the status
// line, and the black countdown overlay. No variable holds the mode; each operation reads
// the elements themselves.
#include "monitor/state.h"
#include "ui/monitor_binding.h"
#include "ui/tform1.h"

namespace ui {

namespace {
// The client height of the collapsed window: exactly the restore strip.
constexpr int kCollapsedHeight = 17;
}  // namespace

void TForm1::BindViewModes() {
  OnClick = [this] { FormClick(); };
  for (fw::Control* c : {static_cast<fw::Control*>(&Label1), static_cast<fw::Control*>(&Label2),
                         static_cast<fw::Control*>(&Image10), static_cast<fw::Control*>(&Image11),
                         static_cast<fw::Control*>(&Image12), static_cast<fw::Control*>(&Image13),
                         static_cast<fw::Control*>(&Button1)})
    c->OnClick = [this] { FormClick(); };
  for (fw::Picture* look : {&Image15, &Image16, &Image17, &Image18})
    look->OnClick = [this] { Image15Click(); };
}

void TForm1::FormClick() {
  if (ClientHeight() != kCollapsedHeight) {
    SetClientHeight(kCollapsedHeight);
    Button1.SetVisible(true);
  } else {
    // The restore height is the one the window was built with, recorded by the monitor.
    SetClientHeight(monitor::state.fullHeight);
    Button1.SetVisible(false);
  }
}

void TForm1::Image15Click() {
  if (Panel1.Visible()) {
    Panel1.SetVisible(false);
    CheckBox1.SetVisible(true);
    CheckBox2.SetVisible(true);
    Edit1.SetVisible(true);
  } else {
    Panel1.SetVisible(true);
    CheckBox1.SetVisible(false);
    CheckBox2.SetVisible(false);
    Edit1.SetVisible(false);
  }
}

void TForm1::ShowCountdownOverlay(const std::string& title, const std::string& line) {
  ui::ShowCountdownOverlay(MonitorWindow(), title, line);
}

}  // namespace ui
