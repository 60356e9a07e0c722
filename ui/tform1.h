#pragma once
// The main window: every element with its design-time properties, the view modes, the
// pointer feedback and the pop-up menu. The connection monitor lives inside the window and
// its handlers are bound to the window's elements and timers.
#include <string>

#include "framework/application.h"
#include "framework/form.h"
#include "framework/graphic_controls.h"
#include "framework/menu.h"
#include "framework/panel.h"
#include "framework/timer.h"
#include "framework/windowed_controls.h"
#include "monitor/monitor.h"
#include "monitor/window.h"

namespace ui {

class TForm1 : public fw::Form {
 public:
  // Builds the window on the given services (dial-up, counters, cues, shutdown).
  TForm1(fw::Application& app, monitor::Services services);
  // The constructor the framework's CreateForm calls: it takes the services handed to
  // ProvideServices just before and fails with fw::Exception when there are none.
  explicit TForm1(fw::Application& app);
  ~TForm1() override;

  // Hands services to the next TForm1 built with the application alone. CreateForm can pass
  // the form nothing else, so the entry point provides them right before it.
  static void ProvideServices(monitor::Services services);

  monitor::Monitor& Monitor() { return monitor_; }

  // View modes.
  void FormClick();     // collapse to the restore strip, or restore
  void Image15Click();  // swap the status line and the settings
  void ShowCountdownOverlay(const std::string& title, const std::string& line);

  // Pointer feedback: the status panel's bevel and the settings buttons' looks.
  void Panel1MouseMove();
  void FormMouseMove();
  void Image15MouseMove();
  void Image16MouseMove();
  void Image17MouseDown();
  void Image19MouseUp();
  void Image18MouseDown();
  void Image18MouseUp();
  void Panel1Click();
  void Label3MouseDown();
  void RaiseStatusPanel();
  void FlattenStatusPanel();
  void ResetSettingsButtons();

  // Pop-up menu commands.
  void TopMost1Click();
  void Setup1Click();
  void About1Click();
  void Exit1Click();

 private:
  // Applies the window's own properties before any element exists, so that every element
  // created after it starts from the window's font.
  struct WindowDesign {
    explicit WindowDesign(fw::Form& form);
  };
  WindowDesign design_;

 public:
  // The elements, declared in creation order: among pictures, labels and the shape a later
  // one lies over an earlier one, and so do the windowed controls among themselves.
  fw::Picture Image1, Image2, Image3, Image4, Image5, Image6, Image7, Image8, Image9;
  fw::Picture Image10, Image11;
  fw::Label Label1, Label2;
  fw::Picture Image12, Image13;
  fw::Label Label4;
  fw::Picture Image14, Image15, Image16, Image17, Image18, Image19, Image20;
  fw::Shape Shape1;
  fw::Label Label5, Label6;
  fw::Panel Panel1;
  fw::Label Label3;
  fw::Button Button1;
  fw::CheckBox CheckBox1, CheckBox2;
  fw::Edit Edit1;
  fw::BitBtn BitBtn1, BitBtn2;
  fw::Timer Timer1, Timer2, Timer3, Timer4, Timer5;
  fw::PopupMenu PopupMenu1;
  fw::MenuItem TopMost1, N2, Setup1, About1, N1, Exit1;

 private:
  static monitor::Services TakePendingServices();
  monitor::Window MonitorWindow();
  void ApplyElementDesign();
  void BindMonitor();
  void BindViewModes();
  void BindPointerFeedback();
  void BindMenu();

  monitor::Monitor monitor_;
};

// The one main window; the framework sets it before the window's constructor runs.
extern TForm1* Form1;

}  // namespace ui
