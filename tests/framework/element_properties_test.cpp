// Element and window property setters: each takes effect and reaches the screen, and
// writing the value a property already has changes nothing at all.
#include <functional>

#include "framework/graphic_controls.h"
#include "framework/panel.h"
#include "framework/windowed_controls.h"
#include "tests/framework/test_support.h"

namespace fwtest {
namespace {

using fw::Rect;

// Checks property setters on a headless form against three witnesses: the getter, the host's
// record of invalidations and window changes, and the screen model after a repaint. The fixture
// gives the controls their starting state and shows the form, so each test begins from the same
// picture. The larger tests are tables of lambdas run in order on that one form, which means a row
// starts from whatever the rows above it left behind. The click and change handlers write to the
// trace, and the test for unchanged values uses it to prove that no event was raised.
class ElementProperties : public HeadlessTest {
 protected:
  ElementProperties() {
    Label1.SetColor(fw::clTeal);
    // From here Label3 takes its rectangle from the inside of the panel, so a new bevel width
    // moves and resizes the label. The bevel rows measure the panel through it.
    Panel1.AlignClient(Label3);
    // Both pictures share one rectangle. With Image2 hidden, Image1 is the one seen and hit at
    // (140, 10).
    Image2.SetVisible(false);
    CheckBox2.SetChecked(true);
    // The handlers are attached after CheckBox2 is ticked above, so that first tick cannot leave
    // an entry in the trace.
    CheckBox1.OnClick = [this] { trace.push_back("CheckBox1Click"); };
    CheckBox2.OnClick = [this] { trace.push_back("CheckBox2Click"); };
    Edit1.OnChange = [this] { trace.push_back("Edit1Change"); };
    Show(form);
  }

  // Members are built in declaration order, and the later ones use the earlier: the pictures and
  // the font must come before the controls that take them, and the form before its controls.
  TestPicture red{32, 32, "#FF0000"}, blue{32, 32, "#0000FF"};
  fw::Font big{"MS Sans Serif", 19, true, fw::clBlack};
  fw::Form form{app, "Form1", "Quorvane v1.0", {447, 0, 0, 0}, 289, 138};
  fw::Picture Image1{form, "Image1", 128, 0, 32, 32, red.Get()};
  fw::Picture Image2{form, "Image2", 128, 0, 32, 32, blue.Get()};
  fw::Label Label1{form, nullptr, "Label1", {32, 36, 28, 20}, "TX", big, false};
  fw::Label Label2{form, nullptr, "Label2", {255, 36, 29, 20}, "RX", big, false};  // no colour of its own
  fw::Panel Panel1{form, "Panel1", {48, 94, 193, 28}, fw::clGray};
  fw::Label Label3{form, &Panel1, "Label3", {0, 0, 189, 24}, "OFF LINE", big, false};
  fw::Button Button1{form, "Button1", {0, 0, 120, 17}, "restore"};
  // Covers x 40 to 139 and y 60 to 76, so the point (138, 62) read by the window colour row lies
  // inside this box: its ground has to turn black along with the window's.
  fw::CheckBox CheckBox1{form, "CheckBox1", {40, 60, 100, 17}, "Auto"};
  fw::CheckBox CheckBox2{form, "CheckBox2", {150, 60, 100, 17}, "Shut"};
  fw::Edit Edit1{form, "Edit1", {200, 20, 41, 21}, "60"};
};

// The functions capture the test's locals by reference, so a case is usable only while the test
// body that built it is running.
struct SetterCase {
  const char* what;
  std::function<void()> set;
  std::function<bool()> readsBack;
  std::function<bool()> shows;  // on the screen after the idle repaint, where the model can tell
};

TEST_F(ElementProperties, EachSetterTakesEffectAndReachesTheScreen) {
  // Bound once and read again after every repaint, so the rows depend on this being the live model
  // and not a snapshot.
  const fw::ScreenModel& s = host.Screen();
  // The order matters. Image1 is hidden first, which bares the grey window at (140, 10), and
  // Image2 then appears at that same point. The panel colour is read at (49, 95), outside Label3,
  // and at (100, 100), inside it, so the label must take the panel's new colour too.
  const SetterCase cases[] = {
      {"hide a picture", [&] { Image1.SetVisible(false); }, [&] { return !Image1.Visible(); },
       [&] { return s.PictureAt(140, 10) == nullptr && s.FillAt(140, 10) == fw::clGray; }},
      {"show a stacked picture", [&] { Image2.SetVisible(true); }, [&] { return Image2.Visible(); },
       [&] { return s.PictureAt(140, 10) == blue.Get(); }},
      {"label caption", [&] { Label1.SetCaption("RX"); }, [&] { return Label1.Caption() == "RX"; },
       [&] { return s.TextsIn(Label1.ScreenRect()) == Trace{"RX"}; }},
      {"label colour", [&] { Label1.SetColor(fw::clBlack); },
       [&] { return Label1.GetColor() == fw::clBlack; }, [&] { return s.FillAt(33, 37) == fw::clBlack; }},
      {"button caption", [&] { Button1.SetCaption("back"); }, [&] { return Button1.Caption() == "back"; },
       [&] { return s.TextsIn(Button1.ScreenRect()) == Trace{"back"}; }},
      // The screen model records no lines, so the tick itself cannot be seen there.
      {"check box state", [&] { CheckBox1.SetChecked(true); }, [&] { return CheckBox1.Checked(); }, nullptr},
      {"edit text", [&] { Edit1.SetText("5"); }, [&] { return Edit1.Text() == "5"; },
       [&] { return s.TextsIn(Edit1.ScreenRect()) == Trace{"5"}; }},
      {"panel inner bevel", [&] { Panel1.SetBevelInner(fw::Bevel::bvRaised); },
       [&] { return Panel1.BevelInner() == fw::Bevel::bvRaised; },
       [&] {
         // The panel is at (48, 94) and measures 193 by 28. Three pixels of bevel on each side
         // give 48 + 3, 94 + 3, 193 - 6 and 28 - 6.
         return Label3.ScreenRect() == Rect{51, 97, 187, 22};
       }},
      {"panel colour", [&] { Panel1.SetColor(fw::clSilver); },
       [&] { return Panel1.GetColor() == fw::clSilver; },
       [&] { return s.FillAt(49, 95) == fw::clSilver && s.FillAt(100, 100) == fw::clSilver; }},
      {"window colour", [&] { form.SetColor(fw::clBlack); }, [&] { return form.GetColor() == fw::clBlack; },
       [&] { return s.FillAt(5, 130) == fw::clBlack && s.FillAt(138, 62) == fw::clBlack; }},
      {"picture", [&] { Image1.SetPicture(blue.Get()); }, [&] { return Image1.GetPicture() == blue.Get(); },
       [&] { return s.PictureAt(140, 10) == blue.Get(); }},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = host.InvalidateCount();
    c.set();
    EXPECT_TRUE(c.readsBack());
    // Read before the repaint, and only required to grow: a setter may invalidate more than one
    // area.
    EXPECT_GT(host.InvalidateCount(), before);
    host.PaintPending();
    // A row with nullptr here has an empty function, and calling that would throw.
    if (c.shows) {
      EXPECT_TRUE(c.shows());
    }
  }
}

TEST_F(ElementProperties, WindowSettersReportExactlyTheirProperty) {
  struct Case {
    const char* what;
    std::function<void()> set;
    std::function<bool()> readsBack;
    fw::WindowProperty property;
  };
  const Case cases[] = {
      {"caption", [&] { form.SetCaption("Quorvane v1.0 - 00:00:01"); },
       [&] { return form.Caption() == "Quorvane v1.0 - 00:00:01"; }, fw::WindowProperty::Caption},
      {"client height", [&] { form.SetClientHeight(17); }, [&] { return form.ClientHeight() == 17; },
       fw::WindowProperty::ClientHeight},
      {"form style", [&] { form.SetFormStyle(fw::FormStyle::fsStayOnTop); },
       [&] { return form.GetFormStyle() == fw::FormStyle::fsStayOnTop; }, fw::WindowProperty::FormStyle},
      {"application title", [&] { app.SetTitle("00:00:01"); }, [&] { return app.Title() == "00:00:01"; },
       fw::WindowProperty::Title},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This has to be a copy. A reference to the host's own list would grow with the setter and
    // hide the difference.
    const auto before = host.WindowChanges();
    c.set();
    EXPECT_TRUE(c.readsBack());
    auto expected = before;
    expected.push_back(c.property);
    // Comparing the whole list catches a missing report, a second one, and a report of some other
    // property alike.
    EXPECT_EQ(host.WindowChanges(), expected);
  }
}

TEST_F(ElementProperties, ClientHeightKeepsElementsInPlaceAndClipsThem) {
  form.SetClientHeight(17);
  EXPECT_EQ(Panel1.Bounds(), (Rect{48, 94, 193, 28}));
  // A client height of 17 leaves rows 0 to 16, so y = 100 falls outside although the panel has
  // kept its bounds.
  EXPECT_EQ(form.ControlAt(100, 100), nullptr);  // below the window now
  EXPECT_EQ(form.ControlAt(140, 10), &Image1);
  form.SetClientHeight(138);
  EXPECT_EQ(form.ControlAt(100, 100), &Label3);
}

TEST_F(ElementProperties, WritingTheCurrentValueChangesNothing) {
  Edit1.KeyDown(fw::Key::Home);  // the caret must stay where the user left it
  // The bevel, form style and title rows below need these values in place already, or their writes
  // would be real changes.
  Panel1.SetBevelInner(fw::Bevel::bvRaised);
  form.SetFormStyle(fw::FormStyle::fsStayOnTop);
  app.SetTitle("Quorvane v1.0 ");
  host.PaintPending();
  // Drops whatever the preparation raised. The loop never clears the trace, so an event from one
  // row also fails the rows after it.
  trace.clear();

  struct Case {
    const char* what;
    std::function<void()> set;
    std::function<bool()> unchanged;
  };
  const Case cases[] = {
      {"shown picture shown", [&] { Image1.SetVisible(true); }, [&] { return Image1.Visible(); }},
      {"hidden picture hidden", [&] { Image2.SetVisible(false); }, [&] { return !Image2.Visible(); }},
      {"same picture", [&] { Image1.SetPicture(red.Get()); },
       [&] { return Image1.GetPicture() == red.Get(); }},
      {"same bounds",
       [&] {
         Image1.SetBounds({128, 0, 32, 32});
       },
       [&] { return Image1.Bounds().left == 128; }},
      {"same label caption", [&] { Label1.SetCaption("TX"); }, [&] { return Label1.Caption() == "TX"; }},
      {"same label colour", [&] { Label1.SetColor(fw::clTeal); },
       [&] { return Label1.GetColor() == fw::clTeal; }},
      {"label without a colour given the window's", [&] { Label2.SetColor(fw::clGray); },
       [&] { return Label2.GetColor() == fw::clGray; }},
      {"same font", [&] { Label1.SetFont(big); }, [&] { return Label1.GetFont() == big; }},
      {"same button caption", [&] { Button1.SetCaption("restore"); },
       [&] { return Button1.Caption() == "restore"; }},
      {"unticked box unticked", [&] { CheckBox1.SetChecked(false); }, [&] { return !CheckBox1.Checked(); }},
      {"ticked box ticked", [&] { CheckBox2.SetChecked(true); }, [&] { return CheckBox2.Checked(); }},
      {"same edit text", [&] { Edit1.SetText("60"); },
       [&] { return Edit1.Text() == "60" && Edit1.Caret() == 0; }},
      {"raised bevel raised", [&] { Panel1.SetBevelInner(fw::Bevel::bvRaised); },
       [&] {
         // The same three pixel inset as after the first raise: writing the bevel again must not
         // shrink the label a second time.
         return Label3.ScreenRect() == Rect{51, 97, 187, 22};
       }},
      {"same panel colour", [&] { Panel1.SetColor(fw::clGray); },
       [&] { return Panel1.GetColor() == fw::clGray; }},
      {"same window colour", [&] { form.SetColor(fw::clGray); },
       [&] { return form.GetColor() == fw::clGray; }},
      {"same window caption", [&] { form.SetCaption("Quorvane v1.0"); },
       [&] { return form.Caption() == "Quorvane v1.0"; }},
      {"same client height", [&] { form.SetClientHeight(138); }, [&] { return form.ClientHeight() == 138; }},
      {"same form style", [&] { form.SetFormStyle(fw::FormStyle::fsStayOnTop); },
       [&] { return form.GetFormStyle() == fw::FormStyle::fsStayOnTop; }},
      {"designed position", [&] { form.SetPosition(fw::Position::poDesigned); },
       [&] { return form.Left() == 447 && form.Top() == 0; }},
      {"same application title", [&] { app.SetTitle("Quorvane v1.0 "); },
       [&] { return app.Title() == "Quorvane v1.0 "; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int invalidations = host.InvalidateCount();
    // Both records are taken anew for each row, so the comparison covers this one setter and not
    // the preparation.
    const auto windowChanges = host.WindowChanges();
    c.set();
    EXPECT_TRUE(c.unchanged());
    EXPECT_EQ(host.InvalidateCount(), invalidations);
    EXPECT_EQ(host.WindowChanges(), windowChanges);
    EXPECT_EQ(trace, Trace{});  // no change event either
  }
}

// Giving a label the colour it already shows, its window's, leaves it following the window.
TEST_F(ElementProperties, ALabelGivenTheWindowsColourStillFollowsTheWindow) {
  // Were this grey stored as the label's own colour, the label would stay grey when the window
  // turns black below.
  Label2.SetColor(fw::clGray);
  form.SetColor(fw::clBlack);
  host.PaintPending();
  EXPECT_EQ(Label2.GetColor(), fw::clBlack);
  // One pixel inside Label2's corner at (255, 36), so the painted ground is checked as well as the
  // getter.
  EXPECT_EQ(host.Screen().FillAt(256, 37), fw::clBlack);
}

}  // namespace
}  // namespace fwtest
