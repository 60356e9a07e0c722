// The main window's construction: every element with its place, size, text, font, colour,
// visibility and hint, in creation order, and the monitor's handlers bound to them.
#include <optional>

#include "framework/exception.h"
#include "res/pictures/pictures.h"
#include "res/product/product.h"
#include "ui/monitor_binding.h"
#include "ui/tform1.h"

namespace ui {

TForm1* Form1 = nullptr;

namespace {

// Gives the position only. The zeros are not the window's size, which the constructor passes
// separately as client width and height.
constexpr fw::Rect kOuterPosition{447, 0, 0, 0};
constexpr int kClientWidth = 289;
constexpr int kClientHeight = 138;

constexpr const char* kFace = "MS Sans Serif";
constexpr fw::Font kDefaultFont{kFace, 11, false, fw::clBlack};
constexpr fw::Font kBigBold{kFace, 19, true, fw::clBlack};
constexpr fw::Font kStatusFont{kFace, 19, true, fw::clLime};
constexpr fw::Font kOverlayFont{kFace, 19, true, fw::clTeal};
constexpr fw::Font kRestoreStripFont{kFace, 11, true, fw::clBlack};

constexpr const char* kWindowHint = "Click to hide the main window. ";
constexpr const char* kBeaconHint = "\"On line\" indication.";
constexpr const char* kCarHint = "\"On line\" indication";
constexpr const char* kClockHint = "Click to reset timer.";
constexpr const char* kSettingsHint = "Click to set auto disconnection.";
constexpr const char* kStatusHint = "Click to hang up when on line.";

constexpr const char* kRestoreStripCaption = "\\/          Click to restore window          \\/";
// The run of blanks leaves room for Edit1, which lies over this box at x 165 to 205, while the box
// spans 40 to 248. A change to the text or its font shifts the gap away from the field.
constexpr const char* kAutoDisconnectCaption = "Auto Disconnect after                minutes";
constexpr const char* kAutoShutdownCaption = "Auto Shutdown when disconnected";

// Services waiting for the next window built by CreateForm. Everything runs on the GUI
// thread, so one slot is enough.
std::optional<monitor::Services>& PendingServices() {
  // Built on the first call, so the slot does not depend on the initialization order of other
  // globals.
  static std::optional<monitor::Services> pending;
  return pending;
}

}  // namespace

void TForm1::ProvideServices(monitor::Services services) {
  // Services left over from an earlier call are dropped, so the last set provided counts.
  // Emplacing constructs the new value in the slot and needs no assignment operator.
  PendingServices().reset();
  PendingServices().emplace(services);
}

monitor::Services TForm1::TakePendingServices() {
  std::optional<monitor::Services>& pending = PendingServices();
  if (!pending) throw fw::Exception("The main window was created without its services");
  // Copied out before the reset, which destroys the object that pending refers to. Emptying the
  // slot makes each set serve one window: a second CreateForm without a new ProvideServices
  // throws.
  monitor::Services services = *pending;
  pending.reset();
  return services;
}

TForm1::WindowDesign::WindowDesign(fw::Form& form) {
  form.SetFont(kDefaultFont);
  form.SetColor(fw::clGray);
  form.SetHint(kWindowHint);
  form.SetShowHint(true);
  form.SetFormStyle(fw::FormStyle::fsStayOnTop);
}

// The services are taken before the base form or any element is built, so a missing set throws
// without leaving a half-built window.
TForm1::TForm1(fw::Application& app) : TForm1(app, TakePendingServices()) {}

// Members are built in the order tform1.h declares them, whatever the order of this list, and that
// order decides which element lies over which: Image12 covers Image10 at the same place because it
// comes later. monitor_ is declared last, so MonitorWindow() refers to elements that already
// exist.
TForm1::TForm1(fw::Application& app, monitor::Services services)
    : fw::Form(app, "Form1", product::kCaption, kOuterPosition, kClientWidth, kClientHeight),
      design_(*this),
      Image1(*this, "Image1", 128, 0, 32, 32, res::kBeaconFrames[0]),
      Image2(*this, "Image2", 128, 0, 32, 32, res::kBeaconFrames[1]),
      Image3(*this, "Image3", 128, 0, 32, 32, res::kBeaconFrames[2]),
      Image4(*this, "Image4", 128, 0, 32, 32, res::kBeaconFrames[3]),
      Image5(*this, "Image5", 128, 0, 32, 32, res::kBeaconFrames[4]),
      Image6(*this, "Image6", 128, 0, 32, 32, res::kBeaconFrames[5]),
      Image7(*this, "Image7", 128, 0, 32, 32, res::kBeaconFrames[6]),
      Image8(*this, "Image8", 128, 0, 32, 32, res::kBeaconFrames[7]),
      Image9(*this, "Image9", 128, 0, 32, 32, res::kBeaconFrames[8]),
      Image10(*this, "Image10", 216, 32, 48, 48, res::kComputerReceive),
      Image11(*this, "Image11", 24, 32, 48, 48, res::kComputerTransmit),
      Label1(*this, nullptr, "Label1", {32, 8, 28, 24}, "TX", kBigBold, false),
      Label2(*this, nullptr, "Label2", {226, 8, 29, 24}, "RX", kBigBold, false),
      Image12(*this, "Image12", 216, 32, 48, 48, res::kComputerReceiveLit),
      Image13(*this, "Image13", 24, 32, 48, 48, res::kComputerTransmitLit),
      // The clock keeps its left edge and takes the width of each new text.
      Label4(*this, nullptr, "Label4", {104, 60, 79, 24}, "00:00:00", kBigBold, true, fw::Alignment::Center),
      Image14(*this, "Image14", 128, 24, 32, 32, res::kCar),
      Image15(*this, "Image15", 8, 92, 32, 32, res::kLeftSettingsButton),
      Image16(*this, "Image16", 248, 92, 32, 32, res::kRightSettingsButton),
      Image17(*this, "Image17", 8, 92, 32, 32, res::kLeftSettingsButtonHover),
      Image18(*this, "Image18", 248, 92, 32, 32, res::kRightSettingsButtonHover),
      Image19(*this, "Image19", 8, 92, 32, 32, res::kLeftSettingsButtonPressed),
      Image20(*this, "Image20", 248, 92, 32, 32, res::kRightSettingsButtonPressed),
      // One row short of the client area: the last row keeps showing the window itself.
      Shape1(*this, "Shape1", {0, 0, 289, 137}, fw::clBlack, fw::clBlack),
      Label5(*this, nullptr, "Label5", {40, 32, 0, 24}, "", kOverlayFont, true),
      Label6(*this, nullptr, "Label6", {40, 64, 0, 24}, "", kOverlayFont, true),
      Panel1(*this, "Panel1", {48, 94, 193, 28}, fw::clGray),
      Label3(*this, &Panel1, "Label3", {0, 0, 189, 24}, "OFF LINE", kStatusFont, false,
             fw::Alignment::Center),
      Button1(*this, "Button1", {0, 0, 289, 17}, kRestoreStripCaption),
      CheckBox1(*this, "CheckBox1", {40, 92, 209, 17}, kAutoDisconnectCaption),
      CheckBox2(*this, "CheckBox2", {40, 108, 209, 17}, kAutoShutdownCaption),
      Edit1(*this, "Edit1", {165, 88, 41, 21}, "60"),
      // Both Cancel buttons show the first cell of the two-cell Cancel bitmap, its olive
      // background cleared; the disabled cell is never needed, as neither is ever disabled.
      BitBtn1(*this, "BitBtn1", {200, 96, 73, 25}, "Cancel", res::kCancelGlyphNormal, true),
      BitBtn2(*this, "BitBtn2", {200, 96, 73, 25}, "Cancel", res::kCancelGlyphNormal, true),
      Timer1(app.Timers(), "Timer1", 70, false),
      Timer2(app.Timers(), "Timer2", 1500, true),
      Timer3(app.Timers(), "Timer3", 100, false),
      Timer4(app.Timers(), "Timer4", 1000, false),
      Timer5(app.Timers(), "Timer5", 1000, false),
      PopupMenu1("PopupMenu1"),
      TopMost1(PopupMenu1, "TopMost1", "Top Most"),
      N2(PopupMenu1, "N2", "-"),
      Setup1(PopupMenu1, "Setup1", "&Help"),
      About1(PopupMenu1, "About1", "&About..."),
      N1(PopupMenu1, "N1", "-"),
      Exit1(PopupMenu1, "Exit1", "E&xit"),
      monitor_(MonitorWindow(), services) {
  // The design is applied while no handler is bound, so setting these properties cannot call into
  // the monitor or the view code. Timer2 is already enabled here and gets its handler in the next
  // step.
  ApplyElementDesign();
  BindMonitor();
  BindViewModes();
  BindPointerFeedback();
  BindMenu();
  // The monitor completes its state from the finished window: clock text, countdown
  // digits, the restore height and the statistics key.
  monitor_.WindowCreated();
}

TForm1::~TForm1() {
  // The body of the destructor runs before any member is destroyed, so the monitor can still reach
  // the elements and timers here.
  monitor_.WindowDestroyed();
  // Cleared only if it still points to this window, so that destroying one window does not wipe
  // out a pointer to another.
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::ApplyElementDesign() {
  // Image1 is left out on purpose of the rule that one frame is visible: it is the one shown at
  // rest. The hint below goes to all nine, since any of them may be under the pointer.
  for (fw::Picture* frame : {&Image2, &Image3, &Image4, &Image5, &Image6, &Image7, &Image8, &Image9})
    frame->SetVisible(false);
  for (fw::Picture* frame : {&Image1, &Image2, &Image3, &Image4, &Image5, &Image6, &Image7, &Image8, &Image9})
    frame->SetHint(kBeaconHint);
  Image12.SetVisible(false);
  Image13.SetVisible(false);
  Label4.SetHint(kClockHint);
  Image14.SetHint(kCarHint);
  for (fw::Picture* look : {&Image15, &Image16, &Image17, &Image18, &Image19, &Image20})
    look->SetHint(kSettingsHint);
  // Image15 and Image16 stay visible, which gives the same looks as ResetSettingsButtons.
  for (fw::Picture* look : {&Image17, &Image18, &Image19, &Image20}) look->SetVisible(false);

  Shape1.SetVisible(false);
  Shape1.SetShowHint(false);
  for (fw::Label* overlayText : {&Label5, &Label6}) {
    overlayText->SetColor(fw::clBlack);
    overlayText->SetVisible(false);
    overlayText->SetShowHint(false);
  }

  Panel1.SetShowHint(false);
  // Label3 fills the inside of the panel, which shrinks when the bevel rises: x 50 is on the label
  // while flat and on the panel's margin while raised. Both therefore share one move handler.
  Panel1.AlignClient(Label3);
  Label3.SetHint(kStatusHint);

  Button1.SetFont(kRestoreStripFont);
  Button1.SetVisible(false);
  // The casts give the braced list a single element type; pointers to a check box and to an edit
  // field would not deduce one.
  for (fw::Control* setting : {static_cast<fw::Control*>(&CheckBox1), static_cast<fw::Control*>(&CheckBox2),
                               static_cast<fw::Control*>(&Edit1)})
    setting->SetVisible(false);
  BitBtn1.SetVisible(false);
  BitBtn2.SetVisible(false);
  BitBtn2.SetShowHint(false);

  // Must agree with the fsStayOnTop style set in WindowDesign. TopMost1Click looks at this mark
  // alone, so with the mark off the first click would set the style the window already has.
  TopMost1.SetChecked(true);
  SetPopupMenu(&PopupMenu1);
}

// Called twice, for monitor_ and for BindMonitor. Both results refer to the same elements, so
// handlers bound through the second act on what the monitor holds. The overlay callback captures
// this window, so it must not be called after the window is gone.
monitor::Window TForm1::MonitorWindow() {
  return monitor::Window{
      .app = App(),
      .form = *this,
      .beacon = {&Image1, &Image2, &Image3, &Image4, &Image5, &Image6, &Image7, &Image8, &Image9},
      .Image10 = Image10,
      .Image11 = Image11,
      .Image12 = Image12,
      .Image13 = Image13,
      .Label3 = Label3,
      .Label4 = Label4,
      .Panel1 = Panel1,
      .CheckBox1 = CheckBox1,
      .CheckBox2 = CheckBox2,
      .Edit1 = Edit1,
      .Shape1 = Shape1,
      .Label5 = Label5,
      .Label6 = Label6,
      .BitBtn1 = BitBtn1,
      .BitBtn2 = BitBtn2,
      .Timer1 = Timer1,
      .Timer2 = Timer2,
      .Timer3 = Timer3,
      .Timer4 = Timer4,
      .Timer5 = Timer5,
      .ShowCountdownOverlay = [this](const std::string& title,
                                     const std::string& line) { ShowCountdownOverlay(title, line); },
  };
}

void TForm1::BindMonitor() {
  // The empty runner selects direct calls to the handlers. The temporary description may go
  // afterwards, because the callbacks are stored in the elements and timers themselves.
  BindMonitorHandlers(MonitorWindow(), monitor_, {});
}

}  // namespace ui
