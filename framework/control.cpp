/*
 * Keeps the state shared by the form's elements and turns each real change into a repaint request.
 * Setters return early on an equal value; otherwise they store it and pass the control's area, in
 * form coordinates, to the form.
 */
#include "framework/control.h"

#include "framework/form.h"
#include "framework/host.h"
#include "framework/panel.h"

namespace fw {

Control::Control(Form& form, Panel* parent, std::string name, Rect bounds)
    : form_(form), parent_(parent), name_(std::move(name)), bounds_(bounds), font_(form.GetFont()) {
  // The derived part is not built yet, so Register must not call pure virtuals such as Windowed.
  form_.Register(this);
}

Control::~Control() {
  form_.Unregister(this);
}

bool Control::Showing() const {
  if (!visible_) return false;
  return parent_ ? parent_->Showing() : true;
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  // Invalidate tests only the parent's visibility, so a control just hidden still gets its old
  // area repainted.
  Invalidate();
  if (!visible) form_.Withdrawn();
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Invalidate();
  if (!enabled) form_.Withdrawn();
}

void Control::SetBounds(const Rect& r) {
  if (bounds_ == r) return;
  // Requested before the move too, or the old place would keep a stale image.
  Invalidate();
  bounds_ = r;
  Invalidate();
}

Rect Control::ScreenRect() const {
  if (!parent_) return bounds_;
  const Rect inner = parent_->InnerRect();
  return bounds_.Offset(inner.left, inner.top);
}

void Control::SetFont(const Font& f) {
  if (font_ == f) return;
  font_ = f;
  Invalidate();
}

void Control::Invalidate() {
  // A change inside a hidden parent shows nothing until the parent is shown.
  if (parent_ && !parent_->Showing()) return;
  form_.Invalidate(ScreenRect());
}

void Control::Update() {
  form_.GetHost().UpdateNow(form_);
}

void Control::Click() {
  if (OnClick) OnClick();
}

Color Control::ParentColor() const {
  return parent_ ? parent_->GetColor() : form_.GetColor();
}

}  // namespace fw
