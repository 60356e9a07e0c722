#pragma once
// A small form with one element of each kind, laid out so that the stacking rules show:
// a picture over an earlier picture, a push button below which a later picture lies, a
// panel holding a label, a check box, an edit box, a Cancel button and a pop-up menu.
#include <map>
#include <string>
#include <vector>

#include "framework/form.h"
#include "framework/graphic_controls.h"
#include "framework/menu.h"
#include "framework/panel.h"
#include "framework/windowed_controls.h"

namespace fltk_test {

// A picture that counts how often it is painted.
class CountingPicture : public fw::Picture {
 public:
  using fw::Picture::Picture;
  void Paint(fw::Canvas& canvas) override {
    ++paints;
    fw::Picture::Paint(canvas);
  }
  int paints = 0;
};

class TestForm : public fw::Form {
 public:
  explicit TestForm(fw::Application& app);

  static constexpr int kWidth = 289, kHeight = 138;
  static constexpr int kLeft = 447, kTop = 0;
  // A point of the client area that no element covers.
  static constexpr int kBackgroundX = 284, kBackgroundY = 134;

  CountingPicture red;    // 8, 8: red, transparent 4 x 4 top-left corner
  fw::Picture blue;       // 24, 24: over the red one, hints off
  fw::Label label;        // 60, 8: black text on white
  fw::Button button;      // 150, 8
  CountingPicture green;  // 170, 12: made after the button, lies below it
  fw::Panel panel;        // 48, 94
  fw::Label status;       // fills the panel
  fw::CheckBox check;     // 8, 64
  fw::Edit edit;          // 120, 60
  fw::BitBtn cancel;      // 200, 60
  fw::PopupMenu menu;
  fw::MenuItem topMost, separator1, help, about, separator2, exit;

  // What the handlers saw, in order: "Red.click", "Red.down(Left)", "Form.move", ...
  std::vector<std::string> log;
  int Count(const std::string& entry) const;
  void ClearLog() { log.clear(); }
};

}  // namespace fltk_test
