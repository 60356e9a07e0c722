// Pointer sequences against the status panel's bevel and the settings buttons' looks. The
// window's dispatch decides which element receives each event; the expectations follow the
// panel's and the settings buttons' state tables.
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/ui/window_fixture.h"

namespace uitest {
namespace {

using fw::Bevel;
using Button = fw::MouseButton;
constexpr Button L = Button::Left, R = Button::Right, Mid = Button::Middle;

enum class Op { Move, Press, Release };
// The button matters only for a press or a release; a move keeps the default and the test does not
// read it.
struct Step {
  Op op;
  Point at;
  Button button = Button::Left;
};
Step M(Point p) {
  return {Op::Move, p};
}
// A click is two steps, and both must name the button when it is not the left one: P(p, R)
// followed by U(p, R).
Step P(Point p, Button b = L) {
  return {Op::Press, p, b};
}
Step U(Point p, Button b = L) {
  return {Op::Release, p, b};
}

enum class Look { Normal, Hover, Pressed };
// Lets the test compare looks as words, so a failure reads "hover" against "pressed" rather than
// showing two enum values.
const char* Name(Look l) {
  return l == Look::Normal ? "normal" : l == Look::Hover ? "hover" : "pressed";
}
constexpr Look N = Look::Normal, H = Look::Hover, Pr = Look::Pressed;

// One pointer path and the state it must leave behind. The rows fill the fields by position, so a
// row that expects a menu has to spell out settingsView first: "false, 1" means the status view
// and one menu. The fields left out keep their defaults.
struct Sequence {
  const char* name;
  std::vector<Step> steps;
  Bevel bevel;
  // The looks after the last step only. What is checked after every step is that each button shows
  // a single picture.
  Look left, right;
  bool settingsView = false;
  // How many times the popup menu must have opened over the whole sequence, not whether it is open
  // at the end.
  int menus = 0;
  bool overlay = false;  // the countdown overlay is shown before the steps
};

// Failures name the sequence rather than dumping its bytes.
void PrintTo(const Sequence& s, std::ostream* os) {
  *os << s.name;
}

// Each row runs on a newly built fixture, so none continues from the one before; "then a move over
// it gives normal" repeats the whole right click for that reason. The two settings buttons are not
// mirror images: after a right or middle click the left one ends hovered, while the right one
// stays pressed. A row for one button therefore cannot simply be copied for the other.
const Sequence kSequences[] = {
    // The status panel.
    {"at start", {}, Bevel::bvNone, N, N},
    {"onto the status text raises", {M(at::kBackground), M(at::kStatusText)}, Bevel::bvRaised, N, N},
    {"moving on over the text stays raised",
     {M(at::kStatusText), M({60, 100}), M({230, 118})},
     Bevel::bvRaised,
     N,
     N},
    {"onto the panel's border raises", {M(at::kPanelBorder)}, Bevel::bvRaised, N, N},
    {"back onto the background flattens", {M(at::kStatusText), M(at::kBackground)}, Bevel::bvNone, N, N},
    {"below the panel flattens", {M(at::kStatusText), M(at::kLowBackground)}, Bevel::bvNone, N, N},
    {"onto a computer flattens", {M(at::kStatusText), M(at::kTxComputer)}, Bevel::bvNone, N, N},
    {"onto the other computer flattens", {M(at::kStatusText), M(at::kRxComputer)}, Bevel::bvNone, N, N},
    {"onto the car flattens", {M(at::kStatusText), M(at::kCar)}, Bevel::bvNone, N, N},
    {"onto a settings button flattens it and hovers the button",
     {M(at::kStatusText), M(at::kLeftButton)},
     Bevel::bvNone,
     H,
     N},
    {"onto the right settings button likewise",
     {M(at::kStatusText), M(at::kRightButton)},
     Bevel::bvNone,
     N,
     H},
    {"left press on the text flattens", {M(at::kStatusText), P(at::kStatusText)}, Bevel::bvNone, N, N},
    {"right click on the text flattens and opens the menu",
     {M(at::kStatusText), P(at::kStatusText, R), U(at::kStatusText, R)},
     Bevel::bvNone,
     N,
     N,
     false,
     1},
    {"middle click on the text flattens",
     {M(at::kStatusText), P(at::kStatusText, Mid), U(at::kStatusText, Mid)},
     Bevel::bvNone,
     N,
     N},
    {"after a press the next move over the text raises",
     {M(at::kStatusText), P(at::kStatusText), U(at::kStatusText), M(at::kStatusText)},
     Bevel::bvRaised,
     N,
     N},
    {"a click on the raised panel's margin flattens",
     {M(at::kStatusText), M(at::kPanelMargin), P(at::kPanelMargin), U(at::kPanelMargin)},
     Bevel::bvNone,
     N,
     N},
    {"elements without a movement handler leave it raised",
     {M(at::kStatusText), M(at::kClock), M(at::kTx), M(at::kRx), M(at::kBeacon)},
     Bevel::bvRaised,
     N,
     N},

    // The settings buttons with the left mouse button.
    {"hover on the left", {M(at::kLeftButton)}, Bevel::bvNone, H, N},
    {"hover on the right", {M(at::kRightButton)}, Bevel::bvNone, N, H},
    {"hovering one leaves the other hovered", {M(at::kLeftButton), M(at::kRightButton)}, Bevel::bvNone, H, H},
    {"both hovered, then the background",
     {M(at::kLeftButton), M(at::kRightButton), M(at::kBackground)},
     Bevel::bvNone,
     N,
     N},
    {"left press gives the pressed look", {M(at::kLeftButton), P(at::kLeftButton)}, Bevel::bvNone, Pr, N},
    {"right button's left press", {M(at::kRightButton), P(at::kRightButton)}, Bevel::bvNone, N, Pr},
    {"a held press keeps every move for the hidden hover look",
     {M(at::kLeftButton), P(at::kLeftButton), M(at::kBackground), M(at::kStatusText), M(at::kRightButton)},
     Bevel::bvNone,
     Pr,
     N},
    {"release inside: hover and the settings view",
     {M(at::kLeftButton), P(at::kLeftButton), U(at::kLeftButton)},
     Bevel::bvNone,
     H,
     N,
     true},
    {"release inside the right button: hover and the settings view",
     {M(at::kRightButton), P(at::kRightButton), U(at::kRightButton)},
     Bevel::bvNone,
     N,
     H,
     true},
    {"dragged off and released elsewhere: hover, no swap",
     {M(at::kLeftButton), P(at::kLeftButton), M(at::kBackground), U(at::kBackground)},
     Bevel::bvNone,
     H,
     N},
    {"dragged off the right button and released on the panel: hover, no swap",
     {M(at::kRightButton), P(at::kRightButton), M(at::kStatusText), U(at::kStatusText)},
     Bevel::bvNone,
     N,
     H},
    {"after release elsewhere the next background move gives normal",
     {M(at::kLeftButton), P(at::kLeftButton), M(at::kBackground), U(at::kBackground), M(at::kBackground)},
     Bevel::bvNone,
     N,
     N},
    {"hover, then the background", {M(at::kLeftButton), M(at::kBackground)}, Bevel::bvNone, N, N},
    {"hover, then a computer", {M(at::kRightButton), M(at::kRxComputer)}, Bevel::bvNone, N, N},
    {"hover, then the car", {M(at::kLeftButton), M(at::kCar)}, Bevel::bvNone, N, N},
    {"hover, then straight onto the panel", {M(at::kLeftButton), M(at::kStatusText)}, Bevel::bvRaised, N, N},
    {"hover, then the panel's border", {M(at::kRightButton), M(at::kPanelBorder)}, Bevel::bvRaised, N, N},
    {"hover in the settings view, then a check box",
     {M(at::kLeftButton), P(at::kLeftButton), U(at::kLeftButton), M(at::kCheckBox1)},
     Bevel::bvNone,
     N,
     N,
     true},
    {"hover in the settings view, then the other check box",
     {M(at::kRightButton), P(at::kRightButton), U(at::kRightButton), M(at::kCheckBox2)},
     Bevel::bvNone,
     N,
     N,
     true},
    {"hover stays over the clock, TX, RX and the beacon",
     {M(at::kLeftButton), M(at::kClock), M(at::kTx), M(at::kRx), M(at::kBeacon)},
     Bevel::bvNone,
     H,
     N},
    {"hover stays over the minutes box",
     {M(at::kLeftButton), P(at::kLeftButton), U(at::kLeftButton), M(at::kEdit1)},
     Bevel::bvNone,
     H,
     N,
     true},

    // The right and middle mouse buttons: nothing holds the pointer, and no click.
    {"right click on the left button ends hovered",
     {M(at::kLeftButton), P(at::kLeftButton, R), U(at::kLeftButton, R)},
     Bevel::bvNone,
     H,
     N,
     false,
     1},
    {"right click on the right button stays pressed",
     {M(at::kRightButton), P(at::kRightButton, R), U(at::kRightButton, R)},
     Bevel::bvNone,
     N,
     Pr,
     false,
     1},
    {"then a move over it gives normal",
     {M(at::kRightButton), P(at::kRightButton, R), U(at::kRightButton, R), M(at::kRightButton)},
     Bevel::bvNone,
     N,
     N,
     false,
     1},
    {"a move over the pressed right look resets both buttons",
     {M(at::kLeftButton), M(at::kRightButton), P(at::kRightButton, R), M(at::kRightButton)},
     Bevel::bvNone,
     N,
     N},
    {"middle click on the left button ends hovered",
     {M(at::kLeftButton), P(at::kLeftButton, Mid), U(at::kLeftButton, Mid)},
     Bevel::bvNone,
     H,
     N},
    {"middle click on the right button stays pressed",
     {M(at::kRightButton), P(at::kRightButton, Mid), U(at::kRightButton, Mid)},
     Bevel::bvNone,
     N,
     Pr},
    {"right press moved off: the move resets, the release opens the menu",
     {M(at::kLeftButton), P(at::kLeftButton, R), M(at::kBackground), U(at::kBackground, R)},
     Bevel::bvNone,
     N,
     N,
     false,
     1},
    {"right press on the right button released elsewhere stays pressed",
     {M(at::kRightButton), P(at::kRightButton, R), U(at::kClock, R)},
     Bevel::bvNone,
     N,
     Pr,
     false,
     1},
    {"left click on the right button's pressed look swaps nothing",
     {M(at::kRightButton), P(at::kRightButton, R), U(at::kRightButton, R), P(at::kRightButton),
      U(at::kRightButton)},
     Bevel::bvNone,
     N,
     Pr,
     false,
     1},

    // The countdown overlay: the black shape takes the pointer and has no handlers.
    {"overlay: moves change nothing",
     {M(at::kLeftButton), M(at::kRightButton), M(at::kStatusText), M(at::kBackground)},
     Bevel::bvNone,
     N,
     N,
     false,
     0,
     true},
    {"overlay: clicks on the settings buttons do nothing",
     {M(at::kLeftButton), P(at::kLeftButton), U(at::kLeftButton), P(at::kRightButton, R),
      U(at::kRightButton, R)},
     Bevel::bvNone,
     N,
     N,
     false,
     1,
     true},
};

// WindowTest supplies the window and the pointer helpers, and WithParamInterface adds the
// sequence, which lets a plain fixture take parameters.
class PointerFeedbackTest : public WindowTest, public testing::WithParamInterface<Sequence> {
 protected:
  PointerFeedbackTest() {
    // Stands in for the menu: it counts the request and returns at once, so a right click in the
    // middle of a sequence does not hold up the steps after it.
    host.OnPopup = [this](fw::PopupMenu&, int, int) {
      ++menus;
      return -1;
    };
  }

  // Exactly one picture of a settings button is visible; which one is its look.
  static Look LookOf(const fw::Picture& normal, const fw::Picture& hover, const fw::Picture& pressed) {
    // Visible() adds up as 0 or 1. The return below yields a look even when no picture or more
    // than one is visible, so this count is what reports such a state. It cannot be an ASSERT,
    // because those only work in functions that return void.
    EXPECT_EQ(normal.Visible() + hover.Visible() + pressed.Visible(), 1)
        << normal.Name() << "/" << hover.Name() << "/" << pressed.Name();
    return hover.Visible() ? Look::Hover : pressed.Visible() ? Look::Pressed : Look::Normal;
  }
  // The odd-numbered pictures make up the left button and the even-numbered ones the right, each
  // set stacked in one place. Mixing the sets would break the count in LookOf.
  Look LeftLook() { return LookOf(form->Image15, form->Image17, form->Image19); }
  Look RightLook() { return LookOf(form->Image16, form->Image18, form->Image20); }

  int menus = 0;
};

TEST_P(PointerFeedbackTest, EndsInTheExpectedLooks) {
  const Sequence& s = GetParam();
  // Shown before the first step, so the black shape is already in the way of every move and press.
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
    // The results are dropped on purpose: the calls are made for the check inside LookOf, so a
    // step that leaves two pictures visible, or none, fails even if a later step puts it right.
    LeftLook();
    RightLook();
  }
  EXPECT_EQ(form->Panel1.BevelInner(), s.bevel);
  EXPECT_STREQ(Name(LeftLook()), Name(s.left));
  EXPECT_STREQ(Name(RightLook()), Name(s.right));
  // CheckBox1 stands for the settings view as a whole; it is visible only there.
  EXPECT_EQ(form->CheckBox1.Visible(), s.settingsView);
  // The panel gives way to the settings view and also to the countdown overlay, so it is visible
  // only when the row has neither.
  EXPECT_EQ(form->Panel1.Visible(), !s.settingsView && !s.overlay);
  EXPECT_EQ(menus, s.menus);
  // A click on the background collapses the window. In the rows that press a settings button and
  // release over the background, the release must not count as such a click.
  EXPECT_FALSE(Collapsed());
}

// Test names may hold only letters, digits and underscores and must be unique. The index in front
// keeps them unique even when the cut at 40 characters makes two alike. The row at index 3, "onto
// the panel's border raises", becomes "3_ontothepanelsborderraises".
std::string SequenceName(const testing::TestParamInfo<Sequence>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return std::to_string(info.index) + "_" + name.substr(0, 40);
}

INSTANTIATE_TEST_SUITE_P(Sequences, PointerFeedbackTest, testing::ValuesIn(kSequences), SequenceName);

using StatusPanelTest = WindowTest;

// The raised bevel takes one pixel from each side of the text: left 50 to 51, top 96 to 97, width
// 189 to 187 and height 24 to 22. The ring this frees belongs to the panel, so the pointer can be
// on the panel without being on the text.
TEST_F(StatusPanelTest, RaisedBevelShrinksTheStatusTextByOnePixel) {
  EXPECT_EQ(form->Label3.ScreenRect(), (fw::Rect{50, 96, 189, 24}));
  Move(at::kStatusText);
  EXPECT_EQ(form->Label3.ScreenRect(), (fw::Rect{51, 97, 187, 22}));
  EXPECT_EQ(form->ControlAt(at::kPanelMargin.x, at::kPanelMargin.y), &form->Panel1);
  Move(at::kBackground);
  EXPECT_EQ(form->Label3.ScreenRect(), (fw::Rect{50, 96, 189, 24}));
}

TEST_F(StatusPanelTest, RepeatedMovesRepaintNothing) {
  Move(at::kStatusText);
  // Painting what the raise left pending first gives the count a settled starting point, so that
  // only the later moves could add to it.
  host.PaintPending();
  const int afterRaise = host.InvalidateCount();
  Move({100, 100});
  Move({200, 110});
  EXPECT_EQ(host.InvalidateCount(), afterRaise);
  Move(at::kBackground);
  host.PaintPending();
  const int afterFlatten = host.InvalidateCount();
  // Flattening does have to invalidate. This also shows that the counter responds, without which
  // the equalities around it would prove little.
  EXPECT_GT(afterFlatten, afterRaise);
  // Both places have movement handlers that flatten the panel and reset the settings buttons. With
  // everything already flat and normal, they must cause no further repaint.
  Move(at::kLowBackground);
  Move(at::kCar);
  EXPECT_EQ(host.InvalidateCount(), afterFlatten);
}

TEST_F(StatusPanelTest, LeftClickOnTheTextFlattensBeforeTheHangUp) {
  const platform::HRASCONN conn = ras.Add(platform::RASCS_Connected);
  Move(at::kStatusText);
  Press(at::kStatusText);
  EXPECT_EQ(form->Panel1.BevelInner(), Bevel::bvNone);
  // The press flattens the panel but must not hang up yet; that waits for the release, which
  // completes the click.
  EXPECT_TRUE(ras.HangUps().empty());
  Release(at::kStatusText);
  // Comparing the whole list checks both that the right connection was hung up and that it
  // happened once.
  EXPECT_EQ(ras.HangUps(), std::vector<platform::HRASCONN>{conn});
  // The flattening lasts only until the next move over the text, even after a full click.
  Move(at::kStatusText);
  EXPECT_EQ(form->Panel1.BevelInner(), Bevel::bvRaised);
}

}  // namespace
}  // namespace uitest
