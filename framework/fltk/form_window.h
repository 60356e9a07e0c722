#pragma once
// The FLTK top-level window that shows one form: it paints the form into its back buffer
// for the damaged area only, turns FLTK's pointer and key events into the form's input,
// and keeps the hint under the pointer in FLTK's tooltip. On a scaled window every pixel
// of the form is a square of scale x scale screen pixels; the form sees its own pixels only.
#include <FL/Fl_Double_Window.H>

#include <climits>
#include <functional>
#include <string>

#include "framework/fltk/composed_tiles.h"
#include "framework/fltk/fltk_canvas.h"
#include "framework/fltk/paint_recorder.h"
#include "framework/geometry.h"

namespace fw {
class Form;
}

namespace fw::fltk {

// Switches graphics exposures off on FLTK's GC: every pixmap copy would otherwise make the
// X server send a NoExpose event, and each one wakes the loop once more.
void SuppressGraphicsExposures();

// Runs `run` from the loop right after the first paint of a form's window, or after
// kLatestAfterFirstPaintSeconds if no window has been painted by then (one that never
// shows); at once from the loop's next round when a window has been painted already. Work
// the first picture does not need waits here, so the window shows before it is done.
void AfterFirstPaint(std::function<void()> run);
constexpr double kLatestAfterFirstPaintSeconds = 1.0;
// Whether a form's window of this process has been painted.
bool FirstPaintDone();

class FormWindow : public Fl_Double_Window {
 public:
  // The pixmap cache's scale is the window's.
  FormWindow(Form& form, PixmapCache& pixmaps, const std::string& xclassName);
  ~FormWindow() override;

  Form& GetForm() const { return form_; }
  int Scale() const { return scale_; }
  // The caption and the icon name (the application title; empty: the caption).
  void SetTitles(const std::string& caption, const std::string& iconName);
  // The hint for an area of the client (empty: none).
  void SetHint(const std::string& hint, const Rect& area);

  // Marks a part of the client to be repainted at the next flush.
  void Damage(const Rect& r);
  // Puts the damaged areas whose look was composed before straight on the screen; the
  // rest waits for FLTK's flush.
  void PaintComposed();

  int handle(int event) override;
  void draw() override;
  // Hiding makes FLTK tell the window the pointer left; the form may be gone by then.
  void hide() override;

 private:
  static void OnClose(Fl_Widget*, void* self);
  int HandleKey();
  bool IsDoubleClick();
  void DeliverMove(int x, int y);
  // Records what the form draws in the area; the tile that shows exactly that, or 0.
  unsigned long RecordArea(const Rect& area);
  void PaintArea(const Rect& area);
  // A screen-pixel coordinate of the window as the form's, rounded towards minus infinity
  // (a captured pointer may lie left of or above the window).
  int ToForm(int v) const { return v >= 0 ? v / scale_ : -((scale_ - 1 - v) / scale_); }
  void EnterHintArea(const char* text);

  Form& form_;
  const int scale_;
  FltkCanvas canvas_;
  PaintRecorder recorder_;
  ComposedTiles tiles_;
  // What the form invalidated since the last repaint, as a few rectangles: the beacon and
  // the two traffic lights change apart from each other and from the texts between them.
  static constexpr int kMaxDamage = 4;
  Rect damaged_[kMaxDamage];
  int damageCount_ = 0;
  void* copyGc_ = nullptr;  // the X GC for copies straight from composed tiles
  std::string caption_;
  std::string iconName_;
  bool shownTitles_ = false;
  long eventMask_ = -1;  // the events FLTK selected on the window, read once
  // FLTK's tooltip keeps the text's pointer and ignores a new text at the same address,
  // so consecutive hints go to alternate buffers.
  std::string hints_[2];
  int hintSlot_ = 0;
  Rect hintArea_;
  int lastMoveX_ = INT_MIN, lastMoveY_ = INT_MIN;
  bool hiding_ = false;
  unsigned long lastPressTime_ = 0;
  int lastPressButton_ = 0;
};

}  // namespace fw::fltk
