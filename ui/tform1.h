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
  // one lies over an earlier one, and so do the windowed controls among themselves. Each
  // keeps its designer name; what it is for is said here, once for the whole program.
  //
  // The rotating beacon, top centre: Image1 is the dark frame shown at rest, Image2..Image9
  // the turning frames, stacked at one place with exactly one visible.
  fw::Picture Image1, Image2, Image3, Image4, Image5, Image6, Image7, Image8, Image9;
  fw::Picture Image10;  // the receive computer under "RX", unlit
  fw::Picture Image11;  // the transmit computer under "TX", unlit
  fw::Label Label1;     // "TX", top left
  fw::Label Label2;     // "RX", top right
  fw::Picture Image12;  // the receive computer, lit while bytes arrive (over Image10)
  fw::Picture Image13;  // the transmit computer, lit while bytes leave (over Image11)
  fw::Label Label4;     // the on-line clock "HH:MM:SS"; a click resets it
  fw::Picture Image14;  // the car under the beacon
  // The settings buttons, bottom left and right, each a stack of three looks at one place;
  // a click on any of them swaps the status line and the settings.
  fw::Picture Image15;     // left settings button, normal look
  fw::Picture Image16;     // right settings button, normal look
  fw::Picture Image17;     // left settings button, hover look
  fw::Picture Image18;     // right settings button, hover look
  fw::Picture Image19;     // left settings button, pressed look
  fw::Picture Image20;     // right settings button, pressed look
  fw::Shape Shape1;        // the black ground of the countdown overlay
  fw::Label Label5;        // the countdown overlay's title ("Connection will end", ...)
  fw::Label Label6;        // the countdown overlay's line ("in 9 seconds.")
  fw::Panel Panel1;        // the status panel, bottom centre; its bevel rises under the pointer
  fw::Label Label3;        // the status line inside Panel1 ("OFF LINE", "ON LINE", ...); a click hangs up
  fw::Button Button1;      // the restore strip of the collapsed window
  fw::CheckBox CheckBox1;  // settings: auto-disconnect after Edit1's minutes
  fw::CheckBox CheckBox2;  // settings: auto-shutdown when disconnected
  fw::Edit Edit1;          // settings: the minutes, inside CheckBox1's caption
  fw::BitBtn BitBtn1;      // Cancel of the shutdown countdown (Esc too)
  fw::BitBtn BitBtn2;      // Cancel of the auto-disconnect countdown (Esc too)
  fw::Timer Timer1;        // 70 ms while on line: beacon step and traffic lights
  fw::Timer Timer2;        // 1500 ms while seeking: looks for a connection
  fw::Timer Timer3;        // 100 ms while a connection is watched: its state into the status line
  fw::Timer Timer4;        // 1000 ms from the first steps of a call: clock and auto-disconnect
  fw::Timer Timer5;        // 1000 ms during the shutdown countdown
  // The right-button menu: Top Most (checked while always on top), a separator, Help,
  // About..., a separator, Exit.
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
