// Hints: the element under the pointer shows its own hint while its hints are on; one
// whose hints are off, or which has no hint text, shows the window's.
#include <functional>

#include "framework/graphic_controls.h"
#include "framework/panel.h"
#include "framework/windowed_controls.h"
#include "tests/framework/test_support.h"

namespace fwtest {
namespace {

const std::string kWindowHint = "Click to hide the main window. ";
const std::string kBeaconHint = "\"On line\" indication.";

class Hints : public HeadlessTest {
 protected:
  Hints() {
    form.SetHint(kWindowHint);
    Image1.SetHint(kBeaconHint);
    Image9.SetHint(kBeaconHint + " (hidden)");
    Image9.SetVisible(false);
    Image14.SetHint("\"On line\" indication");
    Label4.SetHint("Click to reset timer.");
    Shape1.SetHint("the black shape");
    Shape1.SetShowHint(false);
    Panel1.SetHint("the panel");
    Panel1.SetShowHint(false);
    Panel1.AlignClient(Label3);
    Label3.SetHint("Click to hang up when on line.");
    Show(form);
  }

  TestPicture beacon{32, 32, "#800000", 10}, car{32, 32, "#FFFFFF", 6};
  fw::Font font;
  fw::Form form{app, "Form1", "Quorvane v1.0", {447, 0, 0, 0}, 289, 138};
  fw::Picture Image1{form, "Image1", 128, 0, 32, 32, beacon.Get()};
  fw::Picture Image9{form, "Image9", 128, 0, 32, 32, beacon.Get()};
  fw::Label Label1{form, nullptr, "Label1", {32, 8, 28, 24}, "TX", font, false};
  fw::Label Label4{form, nullptr, "Label4", {104, 50, 79, 24}, "00:00:00", font, false};
  fw::Picture Image14{form, "Image14", 128, 24, 32, 32, car.Get()};
  fw::Shape Shape1{form, "Shape1", {0, 0, 20, 137}, fw::clBlack, fw::clBlack};
  fw::Panel Panel1{form, "Panel1", {48, 94, 193, 28}, fw::clGray};
  fw::Label Label3{form, &Panel1, "Label3", {0, 0, 189, 24}, "OFF LINE", font, false};
};

TEST_F(Hints, EachPointShowsTheHintOfWhatLiesOnTop) {
  struct Case {
    const char* where;
    int x, y;
    std::string hint;
  };
  const Case cases[] = {
      {"beacon's transparent corner", 129, 1, kBeaconHint},
      {"beacon under the car's top rows", 140, 26, "\"On line\" indication"},
      {"clock under the car", 140, 52, "\"On line\" indication"},
      {"clock", 110, 70, "Click to reset timer."},
      {"label with no hint text", 40, 12, kWindowHint},
      {"shape with hints off", 5, 50, kWindowHint},
      {"status text with hints on inside a panel with hints off", 100, 100, "Click to hang up when on line."},
      {"panel margin, hints off", 49, 95, kWindowHint},
      {"background", 270, 70, kWindowHint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(form.HintAt(c.x, c.y), c.hint);
  }
  // The host hears of each change as the pointer moves from one to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    form.MouseMove(c.x, c.y);
    EXPECT_EQ(host.CurrentHint(), c.hint);
  }
}

TEST_F(Hints, SwitchingAnElementsHintsOffShowsTheWindowsHint) {
  Label4.SetShowHint(false);
  EXPECT_EQ(form.HintAt(110, 70), kWindowHint);
  Image9.SetVisible(true);
  EXPECT_EQ(form.HintAt(129, 1), kBeaconHint + " (hidden)");
  Shape1.SetShowHint(true);
  EXPECT_EQ(form.HintAt(5, 50), "the black shape");
}

// As desktop tooltips do: a press takes the hint away while the pointer stays on the
// element; it shows again on the next element, even one with the same hint, or once the
// pointer has left the window and come back.
TEST_F(Hints, APressHidesTheHintUntilThePointerLeavesTheElementOrTheWindow) {
  struct Step {
    const char* what;
    std::function<void(fw::Form&)> act;
    std::string hint;
  };
  using fw::MouseButton;
  const Step steps[] = {
      {"onto the beacon", [](fw::Form& f) { f.MouseMove(129, 1); }, kBeaconHint},
      {"left press", [](fw::Form& f) { f.MouseDown(MouseButton::Left, 129, 1, false); }, ""},
      {"release", [](fw::Form& f) { f.MouseUp(MouseButton::Left, 129, 1); }, ""},
      {"on over the beacon", [](fw::Form& f) { f.MouseMove(131, 3); }, ""},
      {"onto the background", [](fw::Form& f) { f.MouseMove(270, 70); }, kWindowHint},
      {"press there", [](fw::Form& f) { f.MouseDown(MouseButton::Left, 270, 70, false); }, ""},
      {"release there", [](fw::Form& f) { f.MouseUp(MouseButton::Left, 270, 70); }, ""},
      {"on over the background", [](fw::Form& f) { f.MouseMove(272, 72); }, ""},
      {"onto a label with the same hint", [](fw::Form& f) { f.MouseMove(40, 12); }, kWindowHint},
      {"right press on it", [](fw::Form& f) { f.MouseDown(MouseButton::Right, 40, 12, false); }, ""},
      {"right release", [](fw::Form& f) { f.MouseUp(MouseButton::Right, 40, 12); }, ""},
      {"out of the window", [](fw::Form& f) { f.MouseLeave(); }, ""},
      {"back onto the label", [](fw::Form& f) { f.MouseMove(40, 12); }, kWindowHint},
      {"out again without a press", [](fw::Form& f) { f.MouseLeave(); }, ""},
      {"back again", [](fw::Form& f) { f.MouseMove(41, 13); }, kWindowHint},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(form);
    EXPECT_EQ(host.CurrentHint(), step.hint);
  }
}

TEST_F(Hints, AnElementThatCoversTheWholeWindowShowsItsHintAgainAfterALeave) {
  // A strip over all of a shrunken window, reached only from outside: after the click that
  // brought it, the pointer has to leave and come back.
  fw::Button strip{form, "Button1", {0, 0, 289, 17}, "restore"};
  form.MouseMove(270, 70);
  form.MouseDown(fw::MouseButton::Left, 270, 70, false);
  form.MouseUp(fw::MouseButton::Left, 270, 70);
  form.SetClientHeight(17);
  form.MouseLeave();
  form.MouseMove(140, 8);
  EXPECT_EQ(host.CurrentHint(), kWindowHint);
}

}  // namespace
}  // namespace fwtest
