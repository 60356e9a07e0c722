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

void Form::Unregister(Control* c) {
  std::erase(controls_, c);
  if (focused_ == c) focused_ = nullptr;
  if (captureTarget_ == c) captured_ = false, captureTarget_ = nullptr;
}

Control* Form::Find(const std::string& name) const {
  for (Control* c : controls_)
    if (c->Name() == name) return c;
  return nullptr;
}

namespace {

// Children of `parent` (nullptr: the form) under the point, topmost first: windowed
// controls above graphic ones, later above earlier.
Control* HitAmong(const std::vector<Control*>& all, const Panel* parent, int x, int y) {
  for (bool windowed : {true, false}) {
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      Control* c = *it;
      if (c->Parent() != parent || c->Windowed() != windowed || !c->Visible()) continue;
      if (!c->ScreenRect().Contains(x, y)) continue;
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

const std::string& Form::HintAt(int x, int y) const {
  const Control* c = ControlAt(x, y);
  if (c && c->ShowHint() && !c->Hint().empty()) return c->Hint();
  return hint_;
}

void Form::Dispatch(const std::function<void()>& handler) {
  if (handler) app_.Invoke(handler);
}

void Form::UpdateHint(int x, int y) {
  const std::string* hint = showHint_ ? &HintAt(x, y) : nullptr;
  if (hint == shownHint_) return;
  shownHint_ = hint;
  const Control* c = ControlAt(x, y);
  const Rect area = c ? c->ScreenRect() : Rect{0, 0, clientWidth_, clientHeight_};
  GetHost().HintChanged(*this, hint ? *hint : std::string(), area);
}

void Form::MouseMove(int x, int y) {
  if (!captured_) UpdateHint(x, y);
  Control* target = captured_ ? captureTarget_ : ControlAt(x, y);
  if (target) {
    const Rect r = target->ScreenRect();
    if (target->OnMouseMove) Dispatch([&, target] { target->OnMouseMove(x - r.left, y - r.top); });
  } else if (OnMouseMove) {
    Dispatch([&] { OnMouseMove(x, y); });
  }
}

void Form::MouseDown(MouseButton button, int x, int y, bool doubleClick) {
  Control* target = ControlAt(x, y);
  if (button == MouseButton::Left) {
    captured_ = true;
    captureTarget_ = target;
    captureDouble_ = doubleClick;
  }
  if (target && target->CanFocus()) SetFocus(target);
  if (target && target->OnMouseDown) {
    const Rect r = target->ScreenRect();
    Dispatch([&, target] { target->OnMouseDown(button, x - r.left, y - r.top); });
  }
}

void Form::MouseUp(MouseButton button, int x, int y) {
  if (button == MouseButton::Left && captured_) {
    Control* target = captureTarget_;
    const bool dbl = captureDouble_;
    captured_ = false;
    captureTarget_ = nullptr;
    if (target) {
      const Rect r = target->ScreenRect();
      if (target->OnMouseUp) Dispatch([&, target] { target->OnMouseUp(button, x - r.left, y - r.top); });
      // The handler may have destroyed nothing but it may have moved or hidden the element;
      // the click is judged against the element's rectangle as it now stands.
      if (target->ScreenRect().Contains(x, y) && (!dbl || target->DoubleClickIsClick()))
        Dispatch([target] { target->Click(); });
    } else if (x >= 0 && y >= 0 && x < clientWidth_ && y < clientHeight_ && !dbl) {
      Dispatch(OnClick);
    }
    return;
  }
  Control* target = ControlAt(x, y);
  if (target && target->OnMouseUp) {
    const Rect r = target->ScreenRect();
    Dispatch([&, target] { target->OnMouseUp(button, x - r.left, y - r.top); });
  }
  if (button == MouseButton::Right && popup_) {
    const int index = GetHost().ShowPopup(*this, *popup_, x, y);
    const auto& items = popup_->Items();
    if (index >= 0 && index < static_cast<int>(items.size()) && !items[index]->IsSeparator())
      Dispatch(items[index]->OnClick);
  }
}

void Form::SetFocus(Control* c) {
  if (focused_ == c) return;
  if (focused_) focused_->Invalidate();
  focused_ = c;
  if (focused_) focused_->Invalidate();
}

void Form::FocusNext(bool backwards) {
  std::vector<Control*> stops;
  for (Control* c : controls_)
    if (c->CanFocus() && c->Showing()) stops.push_back(c);
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), focused_);
  std::size_t i = it == stops.end()
                      ? (backwards ? stops.size() - 1 : 0)
                      : (it - stops.begin() + (backwards ? stops.size() - 1 : 1)) % stops.size();
  SetFocus(stops[i]);
}

void Form::KeyDown(Key key) {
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
  if (focused_ && focused_->Showing()) {
    Control* c = focused_;
    Dispatch([c, key] { c->KeyDown(key); });
  }
}

void Form::KeyChar(char ch) {
  if (focused_ && focused_->Showing()) {
    Control* c = focused_;
    Dispatch([c, ch] { c->KeyChar(ch); });
  }
}

void Form::Invalidate(const Rect& r) {
  const Rect clipped = r.Intersect({0, 0, clientWidth_, clientHeight_});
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
    if (!c->Visible() || c->Parent() || c->Bounds().Intersect(clip).Empty()) continue;
    if (c->Windowed()) {
      windowedInClip = true;
      continue;
    }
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
