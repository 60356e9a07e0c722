#pragma once
// Pointer sequences (moves, presses and releases with each mouse button over named points)
// and what they must leave behind: the status panel's bevel, the look of each settings
// button, the content view and the number of menus opened. The window's dispatch decides
// which element receives each event.
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/ui/window_fixture.h"

namespace uitest {

using fw::Bevel;
using Button = fw::MouseButton;
constexpr Button L = Button::Left, R = Button::Right, Mid = Button::Middle;

enum class Op { Move, Press, Release };
struct Step {
  Op op;
  Point at;
  Button button = Button::Left;
};
inline Step M(Point p) {
  return {Op::Move, p};
}
inline Step P(Point p, Button b = L) {
  return {Op::Press, p, b};
}
inline Step U(Point p, Button b = L) {
  return {Op::Release, p, b};
}

enum class Look { Normal, Hover, Pressed };
inline const char* Name(Look l) {
  return l == Look::Normal ? "normal" : l == Look::Hover ? "hover" : "pressed";
}
constexpr Look N = Look::Normal, H = Look::Hover, Pr = Look::Pressed;

struct Sequence {
  const char* name;
  std::vector<Step> steps;
  Bevel bevel;
  Look left, right;
  bool settingsView = false;
  int menus = 0;
  bool overlay = false;  // the countdown overlay is shown before the steps
};

// Failures name the sequence rather than dumping its bytes.
inline void PrintTo(const Sequence& s, std::ostream* os) {
  *os << s.name;
}

class PointerSequenceTest : public WindowTest, public testing::WithParamInterface<Sequence> {
 protected:
  PointerSequenceTest() {
    host.OnPopup = [this](fw::PopupMenu&, int, int) {
      ++menus;
      return -1;
    };
  }

  // Exactly one picture of a settings button is visible; which one is its look.
  static Look LookOf(const fw::Picture& normal, const fw::Picture& hover, const fw::Picture& pressed) {
    EXPECT_EQ(normal.Visible() + hover.Visible() + pressed.Visible(), 1)
        << normal.Name() << "/" << hover.Name() << "/" << pressed.Name();
    return hover.Visible() ? Look::Hover : pressed.Visible() ? Look::Pressed : Look::Normal;
  }
  Look LeftLook() { return LookOf(form->Image15, form->Image17, form->Image19); }
  Look RightLook() { return LookOf(form->Image16, form->Image18, form->Image20); }

  void RunSequence(const Sequence& s) {
    if (s.overlay) form->ShowCountdownOverlay("Connection will end", "in 9 seconds.");
    for (const Step& step : s.steps) {
      switch (step.op) {
        case Op::Move:
          Move(step.at);
          break;
        case Op::Press:
          Press(step.at, step.button);
          break;
        case Op::Release:
          Release(step.at, step.button);
          break;
      }
      LeftLook();
      RightLook();
    }
    EXPECT_EQ(form->Panel1.BevelInner(), s.bevel);
    EXPECT_STREQ(Name(LeftLook()), Name(s.left));
    EXPECT_STREQ(Name(RightLook()), Name(s.right));
    EXPECT_EQ(form->CheckBox1.Visible(), s.settingsView);
    EXPECT_EQ(form->Panel1.Visible(), !s.settingsView && !s.overlay);
    EXPECT_EQ(menus, s.menus);
    EXPECT_FALSE(Collapsed());
  }

  int menus = 0;
};

inline std::string SequenceName(const testing::TestParamInfo<Sequence>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return std::to_string(info.index) + "_" + name.substr(0, 40);
}

}  // namespace uitest
