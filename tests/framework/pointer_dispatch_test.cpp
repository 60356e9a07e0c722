// Pointer dispatch: the topmost showing element gets the event, a left press captures
// the pointer until release, right and middle presses capture nothing, the second press
// of a double click clicks only buttons and check boxes, and the right release opens the
// window's pop-up menu.
#include <algorithm>
#include <functional>

#include "framework/graphic_controls.h"
#include "framework/menu.h"
#include "framework/panel.h"
#include "framework/windowed_controls.h"
#include "tests/framework/test_support.h"

namespace fwtest {
namespace {

using fw::MouseButton;

const char* ButtonName(MouseButton b) {
  return b == MouseButton::Left ? "L" : b == MouseButton::Right ? "R" : "M";
}

// Public, so the tables' steps can drive it.
class PointerDispatch : public HeadlessTest {
 public:
  using HeadlessTest::host;
  using HeadlessTest::trace;
  PointerDispatch() {
    for (fw::Control* c : {static_cast<fw::Control*>(&Image1), static_cast<fw::Control*>(&Image2),
                           static_cast<fw::Control*>(&Panel1), static_cast<fw::Control*>(&Label3),
                           static_cast<fw::Control*>(&Button1), static_cast<fw::Control*>(&CheckBox1)})
      Bind(*c);
    Label1.OnClick = [this] { trace.push_back("Label1.Click"); };
    Label5.OnClick = [this] { trace.push_back("Label5.Click"); };
    form.OnClick = [this] { trace.push_back("Form.Click"); };
    form.OnMouseMove = [this](int x, int y) { Record("Form.Move", x, y); };
    Image2.SetVisible(false);
    Panel1.AlignClient(Label3);
    form.SetPopupMenu(&PopupMenu1);
    About1.OnClick = [this] { trace.push_back("About1Click"); };
    Exit1.OnClick = [this] { trace.push_back("Exit1Click"); };
    host.OnPopup = [this](fw::PopupMenu& menu, int x, int y) {
      Record("Popup " + menu.Name(), x, y);
      return popupChoice;
    };
    Show(form);
  }

  void Record(const std::string& what, int x, int y) {
    trace.push_back(what + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void Bind(fw::Control& c) {
    const std::string n = c.Name();
    c.OnClick = [this, n] { trace.push_back(n + ".Click"); };
    c.OnMouseMove = [this, n](int x, int y) { Record(n + ".Move", x, y); };
    c.OnMouseDown = [this, n](MouseButton b, int x, int y) { Record(n + ".Down " + ButtonName(b), x, y); };
    c.OnMouseUp = [this, n](MouseButton b, int x, int y) { Record(n + ".Up " + ButtonName(b), x, y); };
  }
  // A press that swaps the look, as the settings buttons do: the pressed picture hides
  // itself and shows the one stacked over it; its release swaps back.
  void SwapLooksOnPress() {
    Image1.OnMouseDown = [this](MouseButton b, int x, int y) {
      Record(std::string("Image1.Down ") + ButtonName(b), x, y);
      Image1.SetVisible(false);
      Image2.SetVisible(true);
    };
    Image1.OnMouseUp = [this](MouseButton b, int x, int y) {
      Record(std::string("Image1.Up ") + ButtonName(b), x, y);
      Image1.SetVisible(true);
      Image2.SetVisible(false);
    };
  }
  // What a left click at element point x, y gives an element bound to every event.
  static Trace Bound(const std::string& n, int x, int y) {
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y);
    return {n + ".Move" + at, n + ".Down L" + at, n + ".Up L" + at, n + ".Click"};
  }
  int Clicks(const std::string& name) const {
    return static_cast<int>(std::count(trace.begin(), trace.end(), name + ".Click"));
  }

  int popupChoice = -1;
  // Transparent 8-pixel margins: the whole square still counts as the picture.
  TestPicture arrow{32, 32, "#000080", 8}, pressed{32, 32, "#FFFFFF", 8};
  fw::Font font;
  fw::Form form{app, "Form1", "Quorvane v1.0", {447, 0, 0, 0}, 289, 138};
  fw::Picture Image1{form, "Image1", 10, 10, 32, 32, arrow.Get()};
  fw::Picture Image2{form, "Image2", 10, 10, 32, 32, pressed.Get()};
  fw::Label Label1{form, nullptr, "Label1", {60, 10, 30, 12}, "TX", font, false};
  fw::Label Label2{form, nullptr, "Label2", {60, 30, 30, 12}, "RX", font, false};
  fw::Panel Panel1{form, "Panel1", {48, 94, 193, 28}, fw::clGray};
  fw::Label Label3{form, &Panel1, "Label3", {0, 0, 189, 24}, "OFF LINE", font, false};
  fw::Button Button1{form, "Button1", {100, 10, 50, 20}, "restore"};
  fw::CheckBox CheckBox1{form, "CheckBox1", {100, 40, 80, 17}, "Auto"};
  // Made after the check box and overlapping its right end, yet below it.
  fw::Label Label5{form, nullptr, "Label5", {170, 44, 40, 12}, "late", font, false};
  fw::PopupMenu PopupMenu1{"PopupMenu1"};
  fw::MenuItem About1{PopupMenu1, "About1", "&About"};
  fw::MenuItem N1{PopupMenu1, "N1", "-"};
  fw::MenuItem Exit1{PopupMenu1, "Exit1", "E&xit"};
};

TEST_F(PointerDispatch, TheTopmostShowingElementGetsTheClick) {
  struct Case {
    const char* where;
    int x, y;
    Trace expected;
  };
  const Case cases[] = {
      {"transparent corner of a picture", 11, 11, Bound("Image1", 1, 1)},
      {"middle of a picture", 26, 26, Bound("Image1", 16, 16)},
      {"window background", 200, 70, {"Form.Move 200 70", "Form.Click"}},
      {"label with a click handler", 61, 11, {"Label1.Click"}},
      {"status text inside the panel", 100, 100, Bound("Label3", 50, 4)},
      {"panel margin", 49, 95, Bound("Panel1", 1, 1)},
      {"button", 101, 11, Bound("Button1", 1, 1)},
      {"check box", 179, 56, Bound("CheckBox1", 79, 16)},
      {"check box over a label made after it", 175, 48, Bound("CheckBox1", 75, 8)},
      {"that label, outside the check box", 200, 48, {"Label5.Click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    trace.clear();
    host.Click(form, c.x, c.y);
    EXPECT_EQ(trace, c.expected);
  }
}

TEST_F(PointerDispatch, AHiddenElementGetsNothing) {
  host.Click(form, 26, 26);
  EXPECT_EQ(trace.back(), "Image1.Click");
  Image2.SetVisible(true);  // stacked over Image1
  trace.clear();
  host.Click(form, 26, 26);
  EXPECT_EQ(trace, (Trace{"Image2.Move 16 16", "Image2.Down L 16 16", "Image2.Up L 16 16", "Image2.Click"}));
  Image1.SetVisible(false);
  Image2.SetVisible(false);
  trace.clear();
  host.Click(form, 26, 26);
  EXPECT_EQ(trace, (Trace{"Form.Move 26 26", "Form.Click"}));
  Panel1.SetVisible(false);  // its child is hidden with it
  trace.clear();
  host.Click(form, 100, 100);
  EXPECT_EQ(trace, (Trace{"Form.Move 100 100", "Form.Click"}));
}

TEST_F(PointerDispatch, ALeftPressHoldsThePointerEvenWhenThePressedElementHides) {
  SwapLooksOnPress();
  form.MouseDown(MouseButton::Left, 20, 20, false);
  form.MouseMove(120, 20);  // over the button
  form.MouseMove(25, 25);   // over the picture shown by the press
  form.MouseUp(MouseButton::Left, 25, 25);
  EXPECT_EQ(trace, (Trace{"Image1.Down L 10 10", "Image1.Move 110 10", "Image1.Move 15 15",
                          "Image1.Up L 15 15", "Image1.Click"}));
  // The capture ends with the release.
  trace.clear();
  form.MouseMove(120, 20);
  EXPECT_EQ(trace, Trace{"Button1.Move 20 10"});
}

TEST_F(PointerDispatch, TheClickNeedsTheReleaseInsideThePressedElement) {
  struct Case {
    int x, y;
    bool clicks;
  };
  const Case cases[] = {{41, 41, true}, {10, 10, true},   {42, 41, false},
                        {9, 10, false}, {120, 20, false}, {41, 42, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    trace.clear();
    form.MouseDown(MouseButton::Left, 20, 20, false);
    form.MouseUp(MouseButton::Left, c.x, c.y);
    Trace expected{"Image1.Down L 10 10",
                   "Image1.Up L " + std::to_string(c.x - 10) + " " + std::to_string(c.y - 10)};
    if (c.clicks) expected.push_back("Image1.Click");
    EXPECT_EQ(trace, expected);  // the button under the release gets nothing
  }
}

TEST_F(PointerDispatch, AnElementStillHiddenAtTheReleaseIsClicked) {
  Image1.OnMouseDown = [this](MouseButton, int, int) { Image1.SetVisible(false); };
  form.MouseDown(MouseButton::Left, 20, 20, false);
  form.MouseUp(MouseButton::Left, 21, 21);
  EXPECT_EQ(trace, (Trace{"Image1.Up L 11 11", "Image1.Click"}));
}

TEST_F(PointerDispatch, APressOnTheBackgroundHoldsThePointerToo) {
  form.MouseDown(MouseButton::Left, 200, 70, false);
  form.MouseMove(20, 20);
  form.MouseUp(MouseButton::Left, 20, 20);
  EXPECT_EQ(trace, (Trace{"Form.Move 20 20", "Form.Click"}));
}

TEST_F(PointerDispatch, RightAndMiddlePressesCaptureNothing) {
  SwapLooksOnPress();
  for (MouseButton b : {MouseButton::Right, MouseButton::Middle}) {
    const std::string n = ButtonName(b);
    SCOPED_TRACE(n);
    // Released where pressed: the release goes to the picture the press showed.
    trace.clear();
    form.MouseDown(b, 20, 20, false);
    form.MouseUp(b, 20, 20);
    Trace expected{"Image1.Down " + n + " 10 10", "Image2.Up " + n + " 10 10"};
    if (b == MouseButton::Right) expected.push_back("Popup PopupMenu1 20 20");
    EXPECT_EQ(trace, expected);
    EXPECT_TRUE(Image2.Visible());  // nothing swapped back

    // Moved away: the move and the release go to what is under the pointer.
    Image1.SetVisible(true);
    Image2.SetVisible(false);
    trace.clear();
    form.MouseDown(b, 20, 20, false);
    form.MouseMove(120, 20);
    form.MouseUp(b, 120, 20);
    expected = {"Image1.Down " + n + " 10 10", "Button1.Move 20 10", "Button1.Up " + n + " 20 10"};
    if (b == MouseButton::Right) expected.push_back("Popup PopupMenu1 120 20");
    EXPECT_EQ(trace, expected);
    Image1.SetVisible(true);
    Image2.SetVisible(false);
  }
}

TEST_F(PointerDispatch, TheSecondPressOfADoubleClickClicksOnlyButtonsAndCheckBoxes) {
  struct Case {
    const char* name;
    int x, y;
    int clicks;
  };
  const Case cases[] = {{"Form", 200, 70, 1},     {"Image1", 11, 11, 1},   {"Label1", 61, 11, 1},
                        {"Panel1", 49, 95, 1},    {"Label3", 100, 100, 1}, {"Button1", 101, 11, 2},
                        {"CheckBox1", 101, 41, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    form.MouseDown(MouseButton::Left, c.x, c.y, false);
    form.MouseUp(MouseButton::Left, c.x, c.y);
    form.MouseDown(MouseButton::Left, c.x, c.y, true);
    form.MouseUp(MouseButton::Left, c.x, c.y);
    EXPECT_EQ(Clicks(c.name), c.clicks);
  }
  EXPECT_FALSE(CheckBox1.Checked());  // ticked by the first press, unticked by the second
}

TEST_F(PointerDispatch, AnElementWithoutAHandlerSwallowsTheEvent) {
  host.Click(form, 61, 31);  // Label2 has no handlers at all
  form.MouseMove(62, 32);
  Label1.OnClick = nullptr;
  host.Click(form, 61, 11);
  EXPECT_EQ(trace, Trace{});  // the window's handlers did not run in their place
}

TEST_F(PointerDispatch, TheRightReleaseOpensThePopupMenuAtThePointer) {
  struct Case {
    int choice;
    Trace expected;
  };
  const Case cases[] = {{2, {"Popup PopupMenu1 200 70", "Exit1Click"}},
                        {0, {"Popup PopupMenu1 200 70", "About1Click"}},
                        {1, {"Popup PopupMenu1 200 70"}},  // the separator does nothing
                        {-1, {"Popup PopupMenu1 200 70"}},
                        {7, {"Popup PopupMenu1 200 70"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    popupChoice = c.choice;
    trace.clear();
    form.MouseDown(MouseButton::Right, 200, 70, false);
    form.MouseUp(MouseButton::Right, 200, 70);
    EXPECT_EQ(trace, c.expected);
  }
  // Over an element without handlers the window's menu still opens.
  popupChoice = 2;
  trace.clear();
  form.MouseDown(MouseButton::Right, 61, 31, false);
  form.MouseUp(MouseButton::Right, 61, 31);
  EXPECT_EQ(trace, (Trace{"Popup PopupMenu1 61 31", "Exit1Click"}));
  // Neither the left nor the middle button opens it.
  trace.clear();
  host.Click(form, 200, 70, MouseButton::Middle);
  host.Click(form, 200, 70, MouseButton::Left);
  EXPECT_EQ(trace, (Trace{"Form.Move 200 70", "Form.Move 200 70", "Form.Click"}));
}

// A push button looks pushed in while the left button is held on it with the pointer
// inside; leaving it with the button held gives the normal look and, released there, no
// click.
TEST_F(PointerDispatch, AButtonIsPushedInWhileHeldWithThePointerInside) {
  struct Step {
    const char* what;
    std::function<void(PointerDispatch&)> act;
    bool pushed;
    int clicks;
  };
  const Step steps[] = {
      {"left press", [](PointerDispatch& t) { t.form.MouseDown(MouseButton::Left, 110, 20, false); }, true,
       0},
      {"moved inside", [](PointerDispatch& t) { t.form.MouseMove(140, 25); }, true, 0},
      {"dragged off", [](PointerDispatch& t) { t.form.MouseMove(160, 25); }, false, 0},
      {"off the window", [](PointerDispatch& t) { t.form.MouseMove(-5, 300); }, false, 0},
      {"back inside", [](PointerDispatch& t) { t.form.MouseMove(101, 11); }, true, 0},
      {"released inside", [](PointerDispatch& t) { t.form.MouseUp(MouseButton::Left, 101, 11); }, false, 1},
      {"pressed again", [](PointerDispatch& t) { t.form.MouseDown(MouseButton::Left, 110, 20, false); }, true,
       1},
      {"dragged off again", [](PointerDispatch& t) { t.form.MouseMove(110, 60); }, false, 1},
      {"released outside", [](PointerDispatch& t) { t.form.MouseUp(MouseButton::Left, 110, 60); }, false, 1},
      {"right press", [](PointerDispatch& t) { t.form.MouseDown(MouseButton::Right, 110, 20, false); }, false,
       1},
      {"right release", [](PointerDispatch& t) { t.form.MouseUp(MouseButton::Right, 110, 20); }, false, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(*this);
    EXPECT_EQ(Button1.Pushed(), step.pushed);
    EXPECT_EQ(Clicks("Button1"), step.clicks);
  }
}

TEST_F(PointerDispatch, APushedButtonHiddenByItsOwnClickComesBackInTheNormalLook) {
  Button1.OnClick = [this] { Button1.SetVisible(false); };
  host.Click(form, 110, 20);
  ASSERT_FALSE(Button1.Visible());
  Button1.SetVisible(true);
  EXPECT_FALSE(Button1.Pushed());
  EXPECT_NE(form.Focused(), &Button1) << "hidden, it gave up the focus";
}

TEST_F(PointerDispatch, ADisabledControlTakesNoPointerInput) {
  Button1.SetEnabled(false);
  CheckBox1.SetEnabled(false);
  trace.clear();
  host.Click(form, 110, 20);
  host.Click(form, 110, 48);
  EXPECT_EQ(trace, Trace{}) << "no handler runs, and the window behind hears nothing";
  EXPECT_FALSE(CheckBox1.Checked());
  EXPECT_FALSE(Button1.Pushed());
  EXPECT_EQ(form.Focused(), nullptr);

  Button1.SetEnabled(true);
  host.Click(form, 110, 20);
  EXPECT_EQ(Clicks("Button1"), 1);
}

}  // namespace
}  // namespace fwtest
