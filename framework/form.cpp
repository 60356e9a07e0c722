/*
 * Routes pointer, key, paste and paint calls from the host to the controls of one window, and
 * reports the window's own changes back to the host. Positions arrive in client coordinates;
 * ControlAt picks the target, which reacts directly to presses and drags, while event handlers,
 * clicks and keys go through Dispatch to the application. The controls are raw pointers that are
 * never deleted here, so Unregister has to clear every place that may still hold one: focus,
 * capture, paste target and hint. A left press starts a capture that steers moves and the release
 * until the button comes up.
 */
#include "framework/form.h"

#include <algorithm>

#include "framework/application.h"
#include "framework/host.h"
#include "framework/menu.h"
#include "framework/panel.h"

namespace fw {

Form::Form(Application& app, std::string name, std::string caption, Rect outerPosition, int clientWidth,
           int clientHeight)
    : app_(app),
      name_(std::move(name)),
      caption_(std::move(caption)),
      left_(outerPosition.left),
      top_(outerPosition.top),
      clientWidth_(clientWidth),
      clientHeight_(clientHeight) {
  // At this point no element is registered and a derived class is not yet constructed, so the
  // application receives a bare form.
  app_.FormCreated(this);
}

Form::~Form() {
  app_.FormDestroyed(this);
}

Host& Form::GetHost() const {
  return app_.GetHost();
}

void Form::SetCaption(const std::string& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  GetHost().WindowChanged(*this, WindowProperty::Caption);
}

void Form::SetClientHeight(int height) {
  if (clientHeight_ == height) return;
  // Stored before the host is told, because a host may read ClientHeight() back while handling the
  // change.
  clientHeight_ = height;
  GetHost().WindowChanged(*this, WindowProperty::ClientHeight);
}

void Form::SetColor(Color c) {
  if (color_ == c) return;
  color_ = c;
  GetHost().WindowChanged(*this, WindowProperty::Color);
  Invalidate({0, 0, clientWidth_, clientHeight_});
}

void Form::SetFormStyle(FormStyle style) {
  if (formStyle_ == style) return;
  formStyle_ = style;
  GetHost().WindowChanged(*this, WindowProperty::FormStyle);
}

// Centres the outer window, frame included. A 400 x 300 client with a frame of 4 left, right and
// below and 20 above is 408 x 324; on a 1024 x 768 screen that gives left 308 and top 222. A
// window larger than the screen is held at 0, so its top-left corner stays visible. Any other
// value moves nothing.
void Form::SetPosition(Position p) {
  if (p == Position::poScreenCenter) {
    Host& host = GetHost();
    const FrameExtents f = host.Frame();
    const int width = clientWidth_ + f.left + f.right;
    const int height = clientHeight_ + f.top + f.bottom;
    left_ = std::max(0, (host.ScreenWidth() - width) / 2);
    top_ = std::max(0, (host.ScreenHeight() - height) / 2);
    host.WindowChanged(*this, WindowProperty::Position);
  }
  position_ = Position::poDesigned;
}

void Form::Register(Control* c) {
  controls_.push_back(c);
}

// Losing the capture target also ends the capture, so the later release makes no click. The hint
// is forgotten because shownHint_ may point at the text inside the departing control.
void Form::Unregister(Control* c) {
  std::erase(controls_, c);
  if (focused_ == c) focused_ = nullptr;
  if (captureTarget_ == c) captured_ = false, captureTarget_ = nullptr;
  if (pasteTarget_ == c) pasteTarget_ = nullptr;
  if (hintOwner_ == c) hintKnown_ = false, hintOwner_ = nullptr, shownHint_ = nullptr;
}

// Names are not checked for being unique; the control created first wins.
Control* Form::Find(const std::string& name) const {
  for (Control* c : controls_)
    if (c->Name() == name) return c;
  return nullptr;
}

namespace {

// Whether a control can take focus, keys and pointer input now.
bool Usable(const Control* c) {
  // Every ancestor counts: a control inside a hidden or disabled panel is unusable although its
  // own flags are still set.
  for (const Control* p = c; p; p = p->Parent())
    if (!p->Visible() || !p->Enabled()) return false;
  return true;
}

// Children of `parent` (nullptr: the form) under the point, topmost first: windowed
// controls above graphic ones, later above earlier.
Control* HitAmong(const std::vector<Control*>& all, const Panel* parent, int x, int y) {
  // The whole windowed pass comes before the graphic one, so an early windowed control beats a
  // later graphic one. Disabled controls are found too; callers decide what that means.
  for (bool windowed : {true, false}) {
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      Control* c = *it;
      if (c->Parent() != parent || c->Windowed() != windowed || !c->Visible()) continue;
      if (!c->ScreenRect().Contains(x, y)) continue;
      // A panel is searched only where its own rectangle holds the point, so children sticking out
      // of it are not hit there. With no child under the point, the panel itself is the hit.
      if (auto* panel = dynamic_cast<Panel*>(c)) {
        if (Control* inner = HitAmong(all, panel, x, y)) return inner;
      }
      return c;
    }
  }
  return nullptr;
}

}  // namespace

Control* Form::ControlAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= clientWidth_ || y >= clientHeight_) return nullptr;
  return HitAmong(controls_, nullptr, x, y);
}

// The result refers to the control's or the form's own string, and UpdateHint keeps its address,
// so it must not become a temporary.
const std::string& Form::HintAt(int x, int y) const {
  const Control* c = ControlAt(x, y);
  if (c && c->ShowHint() && !c->Hint().empty()) return c->Hint();
  return hint_;
}

// Empty handlers are dropped here, which lets callers such as MouseUp pass OnClick without testing
// it.
void Form::Dispatch(const std::function<void()>& handler) {
  if (handler) app_.Invoke(handler);
}

void Form::UpdateHint(int x, int y) {
  const Control* over = ControlAt(x, y);
  const std::string* hint = showHint_ ? &HintAt(x, y) : nullptr;
  const bool sameElement = hintKnown_ && over == hintOwner_;
  // Hints are compared by address. Two elements without their own hint both yield the form's, so
  // the element is compared as well; the host then gets the new area.
  if (sameElement && hint == shownHint_) return;
  hintKnown_ = true;
  hintOwner_ = over;
  shownHint_ = hint;
  // The hint a press took away stays away while the pointer stays on that element.
  if (!sameElement) hintHidden_ = false;
  // The owner was recorded above even though nothing is shown, so that a move to another element
  // is noticed and ends the hiding.
  if (hintHidden_) return;
  const Rect area = over ? over->ScreenRect() : Rect{0, 0, clientWidth_, clientHeight_};
  GetHost().HintChanged(*this, hint ? *hint : std::string(), area);
}

void Form::HideHint() {
  // Worked out before the flag changes: the host hears of it only when a non-empty hint was up,
  // and a second press sends nothing.
  const bool shown = hintKnown_ && !hintHidden_ && shownHint_ && !shownHint_->empty();
  hintHidden_ = true;
  if (shown) GetHost().HintChanged(*this, std::string(), {});
}

void Form::MouseLeave() {
  const bool shown = hintKnown_ && !hintHidden_ && shownHint_ && !shownHint_->empty();
  hintKnown_ = false;
  hintOwner_ = nullptr;
  shownHint_ = nullptr;
  // Unlike HideHint, this also lifts the hiding, so coming back to the same element shows its hint
  // again.
  hintHidden_ = false;
  if (shown) GetHost().HintChanged(*this, std::string(), {});
}

// While captured, moves go to the pressed element wherever the pointer is, and the hint stands
// still. Coordinates are relative to the element and can be negative: for one at (100, 50), the
// point (90, 60) becomes (-10, 10). If the background was pressed, the form's own handler gets the
// moves even over a control.
void Form::MouseMove(int x, int y) {
  if (!captured_) UpdateHint(x, y);
  Control* target = captured_ ? captureTarget_ : ControlAt(x, y);
  if (target) {
    // An unusable control swallows the move; it does not fall through to the form's handler.
    if (!Usable(target) && !captured_) return;
    const Rect r = target->ScreenRect();
    if (captured_) target->PointerDragged(x - r.left, y - r.top, r.Contains(x, y));
    if (target->OnMouseMove) Dispatch([&, target] { target->OnMouseMove(x - r.left, y - r.top); });
  } else if (OnMouseMove) {
    Dispatch([&] { OnMouseMove(x, y); });
  }
}

void Form::MouseDown(MouseButton button, int x, int y, bool doubleClick, KeyMods mods) {
  HideHint();
  Control* target = ControlAt(x, y);
  // A disabled control swallows the press: nothing of it reaches the window either.
  if (target && !Usable(target)) return;
  if (button == MouseButton::Left) {
    // Set for a null target too: that is how MouseUp knows the press began on the background. Only
    // the left button captures.
    captured_ = true;
    captureTarget_ = target;
    captureDouble_ = doubleClick;
  }
  // The focus moves before the control handles the press, and a press on the background leaves it
  // alone.
  if (target && target->CanFocus()) SetFocus(target);
  if (target) {
    const Rect r = target->ScreenRect();
    if (button == MouseButton::Left) target->PointerPressed(x - r.left, y - r.top, doubleClick, mods);
    if (button == MouseButton::Middle) target->MiddlePressed(x - r.left, y - r.top);
    if (target->OnMouseDown) Dispatch([&, target] { target->OnMouseDown(button, x - r.left, y - r.top); });
  }
}

void Form::MouseUp(MouseButton button, int x, int y) {
  if (button == MouseButton::Left && captured_) {
    Control* target = captureTarget_;
    const bool dbl = captureDouble_;
    // The capture ends before any handler runs, so a handler that causes further input finds no
    // stale target; the locals carry what is still needed.
    captured_ = false;
    captureTarget_ = nullptr;
    if (target) {
      const Rect r = target->ScreenRect();
      // The release is where the pointer last was: FLTK may hand over a motion just
      // before it only afterwards.
      target->PointerDragged(x - r.left, y - r.top, r.Contains(x, y));
      target->PointerReleased();
      if (target->OnMouseUp) Dispatch([&, target] { target->OnMouseUp(button, x - r.left, y - r.top); });
      // The handler may have destroyed nothing but it may have moved or hidden the element;
      // the click is judged against the element's rectangle as it now stands.
      if (target->ScreenRect().Contains(x, y) && (!dbl || target->DoubleClickIsClick()) && target->Enabled())
        Dispatch([target] { target->Click(); });
    } else if (x >= 0 && y >= 0 && x < clientWidth_ && y < clientHeight_ && !dbl) {
      // A background click needs press and release in the client area, but the release may be over
      // a control.
      Dispatch(OnClick);
    }
    return;
  }
  // Reached by the other buttons, and by a left release whose capture was never begun or was
  // dropped by Unregister.
  Control* target = ControlAt(x, y);
  if (target && Usable(target) && target->OnMouseUp) {
    const Rect r = target->ScreenRect();
    Dispatch([&, target] { target->OnMouseUp(button, x - r.left, y - r.top); });
  }
  // The popup opens for a right release anywhere, over controls too, and after the control's own
  // handler.
  if (button == MouseButton::Right && popup_) {
    const int index = GetHost().ShowPopup(*this, *popup_, x, y);
    const auto& items = popup_->Items();
    // An index outside the list, such as -1, means nothing was chosen.
    if (index >= 0 && index < static_cast<int>(items.size()) && !items[index]->IsSeparator())
      Dispatch(items[index]->OnClick);
  }
}

// Both the old and the new holder are repainted. Null clears the focus; whether the control can
// take it is for the caller to check.
void Form::SetFocus(Control* c) {
  if (focused_ == c) return;
  if (focused_) focused_->Invalidate();
  focused_ = c;
  if (focused_) focused_->Invalidate();
}

void Form::FocusNext(bool backwards) {
  std::vector<Control*> stops;
  for (Control* c : controls_)
    if (c->CanFocus() && Usable(c)) stops.push_back(c);
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), focused_);
  // Adding size - 1 is a step back without going below zero: with three stops, back from 0 gives
  // (0 + 2) % 3 = 2. If the focus is on none of the stops, Tab starts at the first and ShiftTab at
  // the last.
  std::size_t i = it == stops.end()
                      ? (backwards ? stops.size() - 1 : 0)
                      : (it - stops.begin() + (backwards ? stops.size() - 1 : 1)) % stops.size();
  SetFocus(stops[i]);
}

void Form::Withdrawn() {
  if (!focused_ || Usable(focused_)) return;
  // The next control after the focused one, in tab order and round the end, that can
  // take the focus; else none.
  const auto at = std::find(controls_.begin(), controls_.end(), focused_);
  const std::size_t n = controls_.size();
  const std::size_t start = at == controls_.end() ? 0 : static_cast<std::size_t>(at - controls_.begin());
  Control* next = nullptr;
  // With four controls and the focus at 2, the order is 3, 0, 1, 2; the last is the focused one
  // itself and is refused below.
  for (std::size_t i = 1; i <= n && !next; ++i) {
    Control* candidate = controls_[(start + i) % n];
    if (candidate != focused_ && candidate->CanFocus() && Usable(candidate)) next = candidate;
  }
  SetFocus(next);
}

void Form::RequestPaste(Control* c, Selection which) {
  // Set before asking, because a host may call Paste from inside RequestPaste.
  pasteTarget_ = c;
  GetHost().RequestPaste(*this, which);
}

void Form::Paste(std::string_view text) {
  Control* c = pasteTarget_;
  // Cleared first, so one request takes one answer; text arriving without a request is dropped.
  pasteTarget_ = nullptr;
  if (!c || !Usable(c)) return;
  // The closure owns a copy of the text, as the view is only borrowed from the caller.
  Dispatch([c, s = std::string(text)] { c->Paste(s); });
}

// Escape and the Tab keys end here whether or not they find a target, so the focused control does
// not receive them.
void Form::KeyDown(Key key, KeyMods mods) {
  if (key == Key::Escape) {
    // Esc presses the shown Cancel button, as in a dialog.
    for (Control* c : controls_) {
      if (c->IsCancel() && c->Showing()) {
        Dispatch([c] { c->Click(); });
        return;
      }
    }
    return;
  }
  if (key == Key::Tab || key == Key::ShiftTab) {
    FocusNext(key == Key::ShiftTab);
    return;
  }
  if (focused_ && Usable(focused_)) {
    Control* c = focused_;
    Dispatch([c, key, mods] { c->KeyDown(key, mods); });
  }
}

void Form::KeyChar(char ch) {
  if (focused_ && Usable(focused_)) {
    Control* c = focused_;
    Dispatch([c, ch] { c->KeyChar(ch); });
  }
}

void Form::Invalidate(const Rect& r) {
  const Rect clipped = r.Intersect({0, 0, clientWidth_, clientHeight_});
  // Damage wholly outside the client area never reaches the host.
  if (!clipped.Empty()) GetHost().Invalidate(*this, clipped);
}

void Form::Paint(Canvas& canvas, const Rect& clip) {
  canvas.PushClip(clip);
  canvas.FillRect({0, 0, clientWidth_, clientHeight_}, color_);
  // Graphic elements first, then the windowed ones above them; the second walk is made
  // only when a windowed element shows in the clip, which most repaints (the beacon, the
  // lights) never touch. Cheapest tests first: most elements are hidden or lie elsewhere.
  bool windowedInClip = false;
  for (Control* c : controls_) {
    // Elements with a parent are passed over; only the form's direct children are painted from
    // here.
    if (!c->Visible() || c->Parent() || c->Bounds().Intersect(clip).Empty()) continue;
    if (c->Windowed()) {
      windowedInClip = true;
      continue;
    }
    // Narrows the clip to the element, so that its drawing cannot spill over its neighbours. Each
    // push needs its pop.
    canvas.PushClip(c->Bounds());
    c->Paint(canvas);
    canvas.PopClip();
  }
  if (windowedInClip) {
    for (Control* c : controls_) {
      if (!c->Visible() || c->Parent() || !c->Windowed() || c->Bounds().Intersect(clip).Empty()) continue;
      canvas.PushClip(c->Bounds());
      c->Paint(canvas);
      canvas.PopClip();
    }
  }
  canvas.PopClip();
}

}  // namespace fw
