/*
 * Builds the form that the window tests act on and records what its handlers see. The constructor
 * creates the elements, sets their hints, colours and menu, then gives the form, its controls and
 * the menu items handlers that append a line to one shared log. Tests send input, then look for
 * entries with Count, clearing the log between steps where earlier entries would confuse the
 * result.
 */
#include "tests/framework/fltk/test_form.h"

#include <algorithm>

#include "tests/framework/fltk/test_pictures.h"

namespace fltk_test {

namespace {

const fw::Font kBigBold{"MS Sans Serif", 19, true, fw::clBlack};
const fw::Font kStatusFont{"MS Sans Serif", 19, true, fw::clLime};

const char* ButtonName(fw::MouseButton b) {
  return b == fw::MouseButton::Left ? "Left" : b == fw::MouseButton::Right ? "Right" : "Middle";
}

}  // namespace

// Members are built in the order of their declaration, and that order matters: blue comes after
// red to lie over it, panel before status, which takes its address, and menu before the items that
// join it.
TestForm::TestForm(fw::Application& app)
    : fw::Form(app, "Form1", "Quorvane v1.0", {kLeft, kTop, 0, 0}, kWidth, kHeight),
      red(*this, "Red", 8, 8, 32, 32, RedWithClearCorner()),
      blue(*this, "Blue", 24, 24, 32, 32, SolidBlue()),
      label(*this, nullptr, "Label", {60, 8, 80, 24}, "Hg", kBigBold, false),
      button(*this, "Button", {150, 8, 60, 25}, "Push"),
      green(*this, "Green", 170, 12, 32, 32, SolidGreen()),
      panel(*this, "Panel", {48, 94, 193, 28}, fw::clGray),
      status(*this, &panel, "Status", {0, 0, 189, 24}, "OFF LINE", kStatusFont, false, fw::Alignment::Center),
      check(*this, "Check", {8, 64, 100, 17}, "Check"),
      edit(*this, "Edit", {120, 60, 41, 21}, "60"),
      cancel(*this, "Cancel", {200, 60, 73, 25}, "Cancel", Glyph(), true),
      menu("PopupMenu1"),
      topMost(menu, "TopMost1", "Top Most"),
      separator1(menu, "N2", "-"),
      help(menu, "Setup1", "&Help"),
      about(menu, "About1", "&About..."),
      separator2(menu, "N1", "-"),
      exit(menu, "Exit1", "E&xit") {
  SetHint("Window hint");
  SetFormStyle(fw::FormStyle::fsStayOnTop);
  SetPopupMenu(&menu);
  label.SetColor(fw::clWhite);
  panel.AlignClient(status);
  topMost.SetChecked(true);
  red.SetHint("Red hint");
  blue.SetHint("Blue hint");
  // The text stays set but must not appear: over blue the tests expect the window's hint.
  blue.SetShowHint(false);

  // The form itself logs only clicks and moves; presses and releases are logged for controls
  // alone.
  OnClick = [this] { log.push_back("Form.click"); };
  OnMouseMove = [this](int, int) { log.push_back("Form.move"); };
  for (fw::Control* c : Controls()) {
    // Captured by value, so each handler keeps its own copy after the loop has moved on.
    const std::string name = c->Name();
    c->OnClick = [this, name] { log.push_back(name + ".click"); };
    c->OnMouseMove = [this, name](int, int) { log.push_back(name + ".move"); };
    c->OnMouseDown = [this, name](fw::MouseButton b, int, int) {
      log.push_back(name + ".down(" + ButtonName(b) + ")");
    };
    c->OnMouseUp = [this, name](fw::MouseButton b, int, int) {
      log.push_back(name + ".up(" + ButtonName(b) + ")");
    };
  }
  for (fw::MenuItem* item : menu.Items()) {
    const std::string name = item->Name();
    item->OnClick = [this, name] { log.push_back(name + ".click"); };
  }
}

int TestForm::Count(const std::string& entry) const {
  // Entries must match whole: "Red.click" does not count "Red.down(Left)".
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

}  // namespace fltk_test
