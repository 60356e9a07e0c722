// The application object: Terminate is a request the loop takes, the guard shows an
// exception escaping a handler in the standard box and goes on, and CreateForm sets the
// form reference before the form's constructor runs.
#include <stdexcept>

#include "framework/exception.h"
#include "framework/graphic_controls.h"
#include "framework/menu.h"
#include "framework/timer.h"
#include "framework/windowed_controls.h"
#include "tests/framework/test_support.h"

namespace fwtest {
namespace {

class ApplicationObject : public HeadlessTest {
 protected:
  ApplicationObject() { app.SetTitle("Quorvane v1.0 "); }

  TestPicture icon{32, 32, "#C0C0C0"};
  fw::Form form{app, "Form1", "Quorvane v1.0", {447, 0, 0, 0}, 289, 138};
  fw::Picture Image1{form, "Image1", 128, 0, 32, 32, icon.Get()};
  fw::Button Button1{form, "Button1", {0, 100, 80, 20}, "Go"};
  fw::CheckBox CheckBox1{form, "CheckBox1", {100, 100, 100, 17}, "Auto"};
  fw::Timer Timer1{app.Timers(), "Timer1", 100, true};
};

TEST_F(ApplicationObject, TerminateFromAHandlerEndsRunOnceTheHandlerReturns) {
  int ticks = 0;
  Timer1.OnTimer = [&] {
    trace.push_back("tick " + std::to_string(++ticks));
    if (ticks == 3) {
      app.Terminate();
      trace.push_back("after Terminate");  // a request: the handler runs on to its end
    }
  };
  // A second timer due at the same moments: once the request is made, the loop takes it
  // before the next tick, so this one's third tick never runs.
  fw::Timer Timer2{app.Timers(), "Timer2", 100, true};
  Timer2.OnTimer = [&] { trace.push_back("other"); };
  app.Run();
  EXPECT_EQ(trace, (Trace{"tick 1", "other", "tick 2", "other", "tick 3", "after Terminate"}));
  EXPECT_EQ(host.Now(), 300u);
  EXPECT_TRUE(host.QuitWasRequested());
}

// A copy that finds another one running terminates before Run: the loop still runs once,
// shows the window and returns, and no timer handler runs, not even an overdue one.
TEST_F(ApplicationObject, TerminateBeforeRunShowsTheWindowOnceAndReturns) {
  Timer1.OnTimer = [&] { trace.push_back("tick"); };
  host.Sleep(250);  // start-up took long enough for the timer to fall due
  app.Terminate();
  app.Run();
  EXPECT_EQ(trace, Trace{});
  EXPECT_EQ(host.Now(), 250u);
  EXPECT_EQ(host.Screen().PictureAt(130, 2), icon.Get());
  EXPECT_EQ(host.Screen().TextsIn(Button1.ScreenRect()), Trace{"Go"});
}

template <class E>
class ExceptionGuard : public ApplicationObject {};
using ExceptionKinds = ::testing::Types<fw::Exception, std::runtime_error>;
TYPED_TEST_SUITE(ExceptionGuard, ExceptionKinds);

TYPED_TEST(ExceptionGuard, ATimerHandlerThrowingShowsOneBoxAndTheTimerGoesOn) {
  int ticks = 0;
  this->Timer1.OnTimer = [&] {
    if (++ticks == 1) throw TypeParam("Access violation at address 0");
  };
  this->host.Advance(350);
  EXPECT_EQ(ticks, 3);  // the state is as the handler left it, and the timer still runs
  ASSERT_EQ(this->host.ShownBoxes().size(), 1u);
  const fw::HeadlessHost::BoxRecord& box = this->host.ShownBoxes()[0];
  EXPECT_EQ(box.text, "Access violation at address 0.");
  EXPECT_EQ(box.caption, "Quorvane v1.0 ");
  EXPECT_EQ(box.flags, fw::MB_OK | fw::MB_ICONERROR);
}

TYPED_TEST(ExceptionGuard, AThrowInANestedChangeEndsTheOuterHandlerWithOneBox) {
  this->CheckBox1.OnClick = [this] {
    this->trace.push_back("CheckBox1Click");
    throw TypeParam("Invalid value");
  };
  this->Button1.OnClick = [this] {
    this->trace.push_back("Button1Click begin");
    this->CheckBox1.SetChecked(true);
    this->trace.push_back("Button1Click end");
  };
  this->host.Click(this->form, 10, 110);
  EXPECT_EQ(this->trace, (Trace{"Button1Click begin", "CheckBox1Click"}));
  EXPECT_TRUE(this->CheckBox1.Checked());
  ASSERT_EQ(this->host.ShownBoxes().size(), 1u);
  EXPECT_EQ(this->host.ShownBoxes()[0].text, "Invalid value.");

  // The program goes on: the next click runs, and with the box already ticked nothing nests.
  this->trace.clear();
  this->host.Click(this->form, 10, 110);
  EXPECT_EQ(this->trace, (Trace{"Button1Click begin", "Button1Click end"}));
  EXPECT_EQ(this->host.ShownBoxes().size(), 1u);
}

TEST_F(ApplicationObject, AMenuCommandThrowingIsShownToo) {
  fw::PopupMenu menu{"PopupMenu1"};
  fw::MenuItem about{menu, "About1", "&About"};
  about.OnClick = [] { throw fw::Exception("No help"); };
  form.SetPopupMenu(&menu);
  host.OnPopup = [](fw::PopupMenu&, int, int) { return 0; };
  host.Click(form, 250, 60, fw::MouseButton::Right);
  ASSERT_EQ(host.ShownBoxes().size(), 1u);
  EXPECT_EQ(host.ShownBoxes()[0].text, "No help.");
  form.SetPopupMenu(nullptr);
}

// A form whose constructor reaches itself through the reference CreateForm fills in,
// directly and from a change handler run during construction.
class ProbeForm;
ProbeForm* Form1 = nullptr;
ProbeForm* refSeenInConstructor = nullptr;

class ProbeForm : public fw::Form {
 public:
  explicit ProbeForm(fw::Application& app)
      : fw::Form(app, "Form1", "Quorvane v1.0", {447, 0, 0, 0}, 289, 138) {
    refSeenInConstructor = Form1;
    CheckBox1.OnClick = [] { Form1->SetCaption("ticked during construction"); };
    CheckBox1.SetChecked(true);
  }
  fw::CheckBox CheckBox1{*this, "CheckBox1", {40, 92, 209, 17}, "Auto"};
};

class FailingForm : public fw::Form {
 public:
  explicit FailingForm(fw::Application& app) : fw::Form(app, "Form2", "Failing", {0, 0, 0, 0}, 100, 100) {
    throw fw::Exception("Cannot create the window");
  }
};

TEST(CreateForm, TheReferenceIsSetBeforeTheConstructorRuns) {
  fw::HeadlessHost host;
  fw::Application app(host);
  Form1 = nullptr;
  refSeenInConstructor = nullptr;
  app.CreateForm(Form1);
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(refSeenInConstructor, Form1);
  EXPECT_EQ(Form1->Caption(), "ticked during construction");
  EXPECT_EQ(app.MainForm(), Form1);
  ProbeForm* second = nullptr;
  app.CreateForm(second);
  EXPECT_EQ(app.MainForm(), Form1);  // the first form stays the main one
}

TEST(CreateForm, AConstructorThatThrowsLeavesNoForm) {
  fw::HeadlessHost host;
  fw::Application app(host);
  FailingForm* failing = nullptr;
  EXPECT_THROW(app.CreateForm(failing), fw::Exception);
  EXPECT_EQ(failing, nullptr);
  EXPECT_EQ(app.MainForm(), nullptr);
  app.Run();  // nothing to show: returns at once
}

}  // namespace
}  // namespace fwtest
