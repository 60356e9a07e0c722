// How the form window repaints: the form's own damage list, each area drawn through a
// recording so that a state composed before is copied instead of drawn again.
// The back buffer's X id is kept in FLTK's per-window record, open to programs that ask.
#define FL_INTERNALS 1
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <functional>
#include <utility>
#include <vector>

#include "framework/fltk/form_window.h"
#include "framework/form.h"

namespace fw::fltk {

namespace {

struct AfterFirstPaintQueue {
  std::vector<std::function<void()>> waiting;
  bool painted = false;
};

AfterFirstPaintQueue& Queue() {
  static AfterFirstPaintQueue queue;
  return queue;
}

void RunAfterFirstPaint(void*) {
  Fl::remove_timeout(RunAfterFirstPaint);
  std::vector<std::function<void()>> run;
  run.swap(Queue().waiting);
  for (std::function<void()>& f : run) f();
}

}  // namespace

void AfterFirstPaint(std::function<void()> run) {
  AfterFirstPaintQueue& queue = Queue();
  queue.waiting.push_back(std::move(run));
  Fl::remove_timeout(RunAfterFirstPaint);
  Fl::add_timeout(queue.painted ? 0.0 : kLatestAfterFirstPaintSeconds, RunAfterFirstPaint);
}

bool FirstPaintDone() {
  return Queue().painted;
}

void FormWindow::Damage(const Rect& r) {
  const Rect a = r.Intersect({0, 0, w() / scale_, h() / scale_});
  if (a.Empty()) return;
  // FLTK is told only that the form wants a repaint: a damaged region would be built,
  // grown and sent to the X server as the clip, while draw() takes its areas from here.
  if (damage() != FL_DAMAGE_USER1) damage(FL_DAMAGE_USER1);
  for (int n = 0; n < damageCount_; ++n) {
    if (damaged_[n].Intersect(a).Empty()) continue;
    damaged_[n] = damaged_[n].Union(a);
    return;
  }
  if (damageCount_ < kMaxDamage) {
    damaged_[damageCount_++] = a;
    return;
  }
  for (int n = 1; n < damageCount_; ++n) damaged_[0] = damaged_[0].Union(damaged_[n]);
  damaged_[0] = damaged_[0].Union(a);
  damageCount_ = 1;
}

void FormWindow::draw() {
  SuppressGraphicsExposures();
  // Each damaged rectangle is repainted whole, in stacking order, so pictures clipped only
  // by their box can never cover a later element. When only the form asked for repaints,
  // its own rectangles say where; otherwise (showing, exposure) FLTK's damaged region,
  // set as the clip, does.
  const int count = damage() == FL_DAMAGE_USER1 ? damageCount_ : 0;
  Rect whole;
  if (count == 0) {
    int cx, cy, cw, ch;
    fl_clip_box(0, 0, w(), h(), cx, cy, cw, ch);
    if (scale_ == 1) {
      whole = {cx, cy, cw, ch};
    } else {
      // The form's pixels that cover the screen pixels to be drawn.
      const int left = cx / scale_, top = cy / scale_;
      whole = {left, top, (cx + cw + scale_ - 1) / scale_ - left, (cy + ch + scale_ - 1) / scale_ - top};
    }
  }
  damageCount_ = 0;
  // The canvas clips to each area itself (Form::Paint pushes it first). FLTK's clip is
  // left as it is: it is the damaged region, which holds every area painted here, and
  // replacing it would send two more clip changes to the X server at every repaint.
  if (count == 0) {
    if (!whole.Empty()) PaintArea(whole);
  } else {
    for (int n = 0; n < count; ++n) PaintArea(damaged_[n]);
  }
  // What waits for the first paint runs from the loop's next round, once this picture is
  // out, not inside the paint.
  AfterFirstPaintQueue& queue = Queue();
  if (!queue.painted) {
    queue.painted = true;
    if (!queue.waiting.empty()) {
      Fl::remove_timeout(RunAfterFirstPaint);
      Fl::add_timeout(0.0, RunAfterFirstPaint);
    }
  }
}

unsigned long FormWindow::RecordArea(const Rect& area) {
  recorder_.Clear();
  form_.Paint(recorder_, area);
  return ComposedTiles::Worth(area, recorder_) ? tiles_.Find(area, recorder_) : 0;
}

void FormWindow::PaintArea(const Rect& area) {
  unsigned long tile = RecordArea(area);
  if (!tile && ComposedTiles::Worth(area, recorder_) && (tile = tiles_.Make(area, recorder_)) != 0) {
    // A state not seen before is composed off screen once.
    fl_begin_offscreen(tile);
    canvas_.SetOrigin(area.left, area.top);
    recorder_.Replay(canvas_);
    canvas_.SetOrigin(0, 0);
    fl_end_offscreen();
  }
  if (tile) {
    const int s = scale_;
    fl_copy_offscreen(area.left * s, area.top * s, area.width * s, area.height * s, tile, 0, 0);
    return;
  }
  recorder_.Replay(canvas_);
}

void FormWindow::PaintComposed() {
  // Between FLTK's flushes, areas whose state was composed before go to the screen at
  // once: one copy into the back buffer and one onto the window, with a GC of our own
  // whose clip never changes. FLTK's flush (window made current, clip region set, buffers
  // swapped) is then left only the areas that need drawing.
  if (damage() != FL_DAMAGE_USER1 || damageCount_ == 0 || !shown()) return;
  Fl_X* x = Fl_X::i(this);
  if (!x || !x->other_xid) return;
  if (!copyGc_) {
    XGCValues values{};
    values.graphics_exposures = False;
    copyGc_ = XCreateGC(fl_display, x->xid, GCGraphicsExposures, &values);
  }
  int left = 0;
  for (int n = 0; n < damageCount_; ++n) {
    const Rect area = damaged_[n];
    const unsigned long tile = RecordArea(area);
    if (!tile) {
      damaged_[left++] = area;
      continue;
    }
    const int s = scale_;
    for (Window target : {x->other_xid, x->xid})
      XCopyArea(fl_display, tile, target, static_cast<GC>(copyGc_), 0, 0, area.width * s, area.height * s,
                area.left * s, area.top * s);
  }
  damageCount_ = left;
  if (left == 0) clear_damage();
}

}  // namespace fw::fltk
