/*
 * Stands in for a real window system with a simulated clock and a recorded screen. Forms report
 * damage, PaintPending has them paint into ScreenModel, and the model keeps texts, pictures and
 * fills with a shared sequence number, so that queries can tell what is still visible. Time moves
 * only through Advance and Sleep, and Run drives Advance from one timer to the next.
 */
#include "framework/headless_host.h"

#include <algorithm>
#include <cstdio>

#include "framework/application.h"
#include "framework/form.h"

namespace fw {

namespace {
bool Covers(const Rect& outer, const Rect& inner) {
  return inner.Intersect(outer) == inner;
}
}  // namespace

// One later fill must cover the whole area; two fills that cover it only together do not count.
bool ScreenModel::CoveredAfter(std::uint64_t seq, const Rect& area) const {
  for (const FillOp& f : fills_)
    if (f.seq > seq && Covers(f.box, area)) return true;
  return false;
}

std::vector<std::string> ScreenModel::TextsIn(const Rect& r) const {
  std::vector<std::string> out;
  for (const TextOp& t : texts_) {
    // Only the part inside r is judged, so a text hidden elsewhere is still reported whole.
    const Rect part = t.box.Intersect(r);
    if (!part.Empty() && !CoveredAfter(t.seq, part)) out.push_back(t.text);
  }
  return out;
}

Xpm ScreenModel::PictureAt(int x, int y) const {
  // The newest picture at the point decides. If a later fill hides it there, that fill hides the
  // older pictures too, so looking further is pointless.
  for (auto it = pictures_.rbegin(); it != pictures_.rend(); ++it)
    if (it->box.Contains(x, y)) return CoveredAfter(it->seq, {x, y, 1, 1}) ? nullptr : it->picture;
  return nullptr;
}

Color ScreenModel::FillAt(int x, int y) const {
  for (auto it = fills_.rbegin(); it != fills_.rend(); ++it)
    if (it->box.Contains(x, y)) return it->color;
  return {};
}

void ScreenModel::PushClip(const Rect& r) {
  // A nested clip can only narrow the one around it.
  clips_.push_back(clips_.empty() ? r : clips_.back().Intersect(r));
}

void ScreenModel::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

void ScreenModel::FillRect(const Rect& r, Color c) {
  const Rect area = r.Intersect(Clip());
  if (area.Empty()) return;
  // Records wholly under the new fill are dropped, which keeps the lists short. Partly covered
  // ones stay, and CoveredAfter sorts them out by sequence number.
  std::erase_if(texts_, [&](const TextOp& t) { return Covers(area, t.box); });
  std::erase_if(pictures_, [&](const PictureOp& p) { return Covers(area, p.box); });
  std::erase_if(fills_, [&](const FillOp& f) { return Covers(area, f.box); });
  fills_.push_back({area, c, ++seq_});
}

void ScreenModel::Crop(const Rect& area) {
  auto crop = [&area](auto& ops) {
    for (auto& op : ops) op.box = op.box.Intersect(area);
    std::erase_if(ops, [](const auto& op) { return op.box.Empty(); });
  };
  crop(texts_);
  crop(pictures_);
  crop(fills_);
}

// Lines leave no record, so the queries cannot see outlines.
void ScreenModel::DrawLine(int, int, int, int, Color) {}

void ScreenModel::DrawPicture(Xpm picture, int x, int y) {
  // Pictures here are 32x32 or 48x48; the exact size only matters for hit-free recording.
  int w = 32, h = 32;
  if (picture && picture[0]) {
    int cw = 0, ch = 0;
    if (std::sscanf(picture[0], "%d %d", &cw, &ch) == 2) w = cw, h = ch;
  }
  const Rect box = Rect{x, y, w, h}.Intersect(Clip());
  if (!box.Empty()) pictures_.push_back({box, picture, ++seq_});
}

void ScreenModel::DrawText(const Rect& box, std::string_view text, const Font& font, Alignment) {
  const Rect b = box.Intersect(Clip());
  if (b.Empty() || text.empty()) return;
  texts_.push_back({b, std::string(text), font, ++seq_});
}

HeadlessHost::HeadlessHost() = default;

// Runs timers in order of time, painting after each round. From 100, Advance(50) with a timer due
// at 120 sets the clock to 120, runs it, and ends at 150. Without an application only painting and
// the clock remain.
void HeadlessHost::Advance(std::uint64_t ms) {
  const std::uint64_t target = now_ + ms;
  PaintPending();
  while (app_) {
    const auto next = app_->Timers().NextDue();
    if (!next || *next > target || quit_) break;
    // An overdue timer runs at the present time; the clock is never set back.
    if (*next > now_) now_ = *next;
    app_->Timers().RunDue();
    PaintPending();
  }
  // A handler that sleeps may already have passed the target.
  if (now_ < target) now_ = target;
}

// Moves the clock without running timers; those that fall due wait for the next Advance.
void HeadlessHost::Sleep(unsigned ms) {
  now_ += ms;
  slept_ += ms;
}

// At a pixel height of 11 each character takes 6, so five characters measure 30.
int HeadlessHost::TextWidth(const Font& font, std::string_view text) {
  // A fixed-pitch stand-in: half the pixel height per character, rounded up.
  return static_cast<int>(text.size()) * ((font.pixelHeight + 1) / 2);
}

void HeadlessHost::Invalidate(Form& form, const Rect& r) {
  ++invalidations_;
  Expose(form, r);
}

// Pending damage is a single bounding rectangle. Going through here directly leaves the
// invalidation count alone, so it reflects only requests made through Invalidate.
void HeadlessHost::Expose(Form& form, const Rect& r) {
  damagedForm_ = &form;
  damage_ = damage_.Union(r);
}

void HeadlessHost::UpdateNow(Form&) {
  PaintPending();
}

void HeadlessHost::PaintPending() {
  if (!damagedForm_ || damage_.Empty()) return;
  Form* f = damagedForm_;
  const Rect r = damage_;
  // Cleared before painting, so damage raised during Paint is kept for the next round.
  damage_ = {};
  damagedForm_ = nullptr;
  f->Paint(screen_, r);
}

void HeadlessHost::Click(Form& form, int x, int y, MouseButton button) {
  // The move comes first, as with a real pointer, so hints and move handlers see the position
  // before the press.
  form.MouseMove(x, y);
  form.MouseDown(button, x, y, false);
  form.MouseUp(button, x, y);
  PaintPending();
}

void HeadlessHost::WindowChanged(Form& form, WindowProperty what) {
  windowChanges_.push_back(what);
  if (what != WindowProperty::ClientHeight) return;
  // Below a shrunken window nothing is on the screen any more; what a grown one uncovers
  // is exposed, and shows the elements as they are now, not as they were.
  const Rect client{0, 0, form.ClientWidth(), form.ClientHeight()};
  screen_.Crop(client);
  Expose(form, client);
}

int HeadlessHost::ShowPopup(Form&, PopupMenu& menu, int x, int y) {
  // -1 tells the form that nothing was chosen.
  return OnPopup ? OnPopup(menu, x, y) : -1;
}

void HeadlessHost::HintChanged(Form&, const std::string& hint, const Rect&) {
  hint_ = hint;
}

void HeadlessHost::SetSelection(Selection which, const std::string& text) {
  (which == Selection::Primary ? primary : clipboard) = text;
}

void HeadlessHost::RequestPaste(Form& form, Selection which) {
  // The owner answers at once, as this program's own selection does on X.
  const std::string& text = which == Selection::Primary ? primary : clipboard;
  // With an empty selection Paste is not called, and the form goes on holding its paste target.
  if (!text.empty()) form.Paste(text);
}

void HeadlessHost::Run(Application& app) {
  app_ = &app;
  const std::uint64_t limit = now_ + runLimitMs;
  // Showing the main window exposes all of it, even when a quit request is already pending.
  if (Form* main = app.MainForm()) Expose(*main, {0, 0, main->ClientWidth(), main->ClientHeight()});
  PaintPending();
  // The limit is tested between steps, so the last step may pass it.
  while (!quit_ && now_ < limit) {
    const auto next = app.Timers().NextDue();
    // Without a timer nothing more can happen here, so the run ends.
    if (!next) break;
    Advance(*next > now_ ? *next - now_ : 0);
  }
}

int HeadlessHost::Show(const std::string& text, const std::string& caption, unsigned flags) {
  // Recorded before OnBox is called, which may therefore inspect the list; the answer is IDOK
  // whatever it does.
  boxes_.push_back({text, caption, flags});
  if (OnBox) OnBox(boxes_.back());
  return IDOK;
}

}  // namespace fw
