/*
 * Draws a bordered container and the controls inside it, and keeps one client child sized to the
 * space within the border. A bevel change alters that space, so it lays out again before
 * repainting.
 */
#include "framework/panel.h"

#include "framework/form.h"

namespace fw {

namespace {
constexpr int kBorder = 2;
}

Panel::Panel(Form& form, std::string name, Rect bounds, Color color)
    : Control(form, nullptr, std::move(name), bounds), color_(color) {}

void Panel::SetColor(Color c) {
  if (color_ == c) return;
  color_ = c;
  Invalidate();
}

void Panel::SetBevelInner(Bevel b) {
  if (bevelInner_ == b) return;
  bevelInner_ = b;
  Layout();
  Invalidate();
}

Rect Panel::InnerRect() const {
  // The inset is 2 without the bevel and 3 with it.
  const int inset = kBorder + (bevelInner_ == Bevel::bvRaised ? 1 : 0);
  return ScreenRect().Inset(inset);
}

void Panel::AlignClient(Control& child) {
  clientChild_ = &child;
  Layout();
}

void Panel::Layout() {
  if (!clientChild_) return;
  const Rect inner = InnerRect();
  clientChild_->SetBounds({0, 0, inner.width, inner.height});
}

void Panel::Paint(Canvas& canvas) {
  const Rect r = ScreenRect();
  canvas.FillRect(r, color_);
  DrawEdge(canvas, r, /*raised=*/false, kBorder);
  if (bevelInner_ == Bevel::bvRaised) DrawEdge(canvas, r.Inset(kBorder), /*raised=*/true, 1);
  const Rect inner = InnerRect();
  canvas.PushClip(inner);
  // Direct children only, in the form's order, so a later one paints over an earlier one.
  for (Control* c : Owner().Controls()) {
    if (c->Parent() != this || !c->Visible()) continue;
    canvas.PushClip(c->ScreenRect());
    c->Paint(canvas);
    canvas.PopClip();
  }
  canvas.PopClip();
}

}  // namespace fw
