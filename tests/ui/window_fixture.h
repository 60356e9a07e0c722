#pragma once
// The main window on the headless host, on the platform's test fakes, and a few named
// points of the client area to aim the pointer at.
#include <gtest/gtest.h>

#include "framework/application.h"
#include "framework/headless_host.h"
#include "monitor/state.h"
#include "platform/fake/fake_dialup.h"
#include "platform/fake/fake_shutdown.h"
#include "platform/fake/fake_stat_key.h"
#include "platform/fake/recording_cue_player.h"
#include "ui/tform1.h"

namespace uitest {

struct Point {
  int x, y;
};

// Points chosen from the element table's rectangles.
namespace at {
inline constexpr Point kBackground{96, 20};       // between "TX" and the beacon
inline constexpr Point kLowBackground{150, 130};  // below the status panel
inline constexpr Point kLastRow{150, 137};        // the row the black shape leaves free
inline constexpr Point kTx{40, 20};
inline constexpr Point kRx{240, 20};
inline constexpr Point kTxComputer{48, 60};   // Image11 and, when lit, Image13
inline constexpr Point kRxComputer{240, 60};  // Image10 and Image12
inline constexpr Point kBeacon{144, 10};
inline constexpr Point kBeaconCorner{128, 0};
inline constexpr Point kBeaconFarCorner{159, 23};  // still above the car
inline constexpr Point kCar{144, 40};
inline constexpr Point kCarCorner{128, 55};
inline constexpr Point kCarFarCorner{159, 55};
inline constexpr Point kClock{108, 70};
inline constexpr Point kStatusText{144, 108};  // Label3
inline constexpr Point kPanelBorder{48, 108};  // Panel1's own sunken border
inline constexpr Point kPanelMargin{50, 108};  // Label3 while flat, Panel1's margin while raised
inline constexpr Point kLeftButton{24, 108};
inline constexpr Point kRightButton{264, 108};
inline constexpr Point kRestoreStrip{144, 8};
inline constexpr Point kCheckBox1{60, 100};
inline constexpr Point kCheckBox2{60, 116};
inline constexpr Point kEdit1{185, 98};
inline constexpr Point kCancel{236, 108};
inline constexpr Point kOverlayTitle{44, 40};
inline constexpr Point kOverlayBlack{250, 20};
}  // namespace at

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    // The monitor's state is process-wide and outlives each test's window.
    monitor::ResetState();
    app.Initialize();
    app.SetTitle("Quorvane v1.0 ");
    app.SetHelpFile("Quorv.hlp");
    ui::TForm1::ProvideServices({ras, stats, cues, shutdown});
    app.CreateForm(ui::Form1);
    form = ui::Form1;
    host.PaintPending();
  }

  void Move(Point p) { form->MouseMove(p.x, p.y); }
  void Press(Point p, fw::MouseButton b = fw::MouseButton::Left) { form->MouseDown(b, p.x, p.y, false); }
  void Release(Point p, fw::MouseButton b = fw::MouseButton::Left) { form->MouseUp(b, p.x, p.y); }
  // A whole click as the pointer makes it: arrive, press, release, then the idle repaint.
  void ClickAt(Point p, fw::MouseButton b = fw::MouseButton::Left) { host.Click(*form, p.x, p.y, b); }
  bool Collapsed() const { return form->ClientHeight() == 17; }

  // Listings of an empty line or of a few connections fit the first buffer: one call each.
  std::size_t Listings() const { return ras.CallsOf(platform::fake::FakeDialUp::Kind::Enum); }

  fw::HeadlessHost host;
  platform::fake::FakeDialUp ras;
  platform::fake::FakeStatKey stats;
  platform::fake::RecordingCuePlayer cues;
  platform::fake::FakeShutdown shutdown;
  fw::Application app{host};
  ui::TForm1* form = nullptr;
};

}  // namespace uitest
