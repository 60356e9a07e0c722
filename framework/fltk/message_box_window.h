#pragma once
// Message boxes of our own: FLTK's fl_message would read its text as a printf format and
// '@' as a symbol, and would take the main window's class and title. This box has a class
// of its own, belongs to no window, shows its text literally and runs a nested loop, so
// the program's timers and the main window go on working while it is open.
#include <string>

#include "framework/message_box.h"

namespace fw {
class Application;
}

namespace fw::fltk {

inline constexpr const char* kMessageBoxClass = "QuorvaneMessage";

class FltkMessageBoxes : public MessageBoxes {
 public:
  void Attach(Application* app) { app_ = app; }
  // Screen pixels per pixel of the box's design, as for the main window.
  void SetScale(int scale) { scale_ = scale; }
  int Show(const std::string& text, const std::string& caption, unsigned flags) override;

 private:
  Application* app_ = nullptr;
  int scale_ = 1;
};

}  // namespace fw::fltk
