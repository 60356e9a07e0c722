/*
 * Paints pictures, labels and shapes straight onto the canvas at their ScreenRect. Setters return
 * early when nothing changes and otherwise ask for a repaint; a label with auto-size also measures
 * its text through the form's host.
 */
#include "framework/graphic_controls.h"

#include "framework/form.h"
#include "framework/host.h"

namespace fw {

Picture::Picture(Form& form, std::string name, int left, int top, int width, int height, Xpm picture)
    : Control(form, nullptr, std::move(name), {left, top, width, height}), picture_(picture) {}

void Picture::SetPicture(Xpm picture) {
  // Compares the array's address, not its contents.
  if (picture_ == picture) return;
  picture_ = picture;
  Invalidate();
}

void Picture::Paint(Canvas& canvas) {
  if (!picture_) return;
  const Rect r = ScreenRect();
  canvas.DrawPicture(picture_, r.left, r.top);
}

Label::Label(Form& form, Panel* parent, std::string name, Rect bounds, std::string caption, const Font& font,
             bool autoSize, Alignment align)
    : Control(form, parent, std::move(name), bounds),
      caption_(std::move(caption)),
      autoSize_(autoSize),
      align_(align) {
  // The font must be set before AutoSize, which measures with GetFont().
  SetFont(font);
  AutoSize();
}

void Label::SetCaption(const std::string& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  // Asked for while the old width still stands, before AutoSize can shrink it.
  Invalidate();
  AutoSize();
}

void Label::SetColor(Color c) {
  // The colour it shows already, its own or its parent's, changes nothing: a label given
  // its parent's colour goes on following the parent.
  if (GetColor() == c) return;
  hasColor_ = true;
  color_ = c;
  Invalidate();
}

void Label::AutoSize() {
  if (!autoSize_) return;
  Rect b = Bounds();
  // Only the width follows the text; left, top and height are kept.
  b.width = Owner().GetHost().TextWidth(GetFont(), caption_);
  SetBounds(b);
}

void Label::Paint(Canvas& canvas) {
  const Rect r = ScreenRect();
  canvas.FillRect(r, GetColor());
  canvas.DrawText(r, caption_, GetFont(), align_);
}

Shape::Shape(Form& form, std::string name, Rect bounds, Color brush, Color pen)
    : Control(form, nullptr, std::move(name), bounds), brush_(brush), pen_(pen) {}

void Shape::Paint(Canvas& canvas) {
  const Rect r = ScreenRect();
  canvas.FillRect(r, brush_);
  // The outline lies inside the bounds. Right() and Bottom() are already outside, hence the -1:
  // left 10 and width 5 put the right edge at column 14.
  canvas.DrawLine(r.left, r.top, r.Right() - 1, r.top, pen_);
  canvas.DrawLine(r.left, r.Bottom() - 1, r.Right() - 1, r.Bottom() - 1, pen_);
  canvas.DrawLine(r.left, r.top, r.left, r.Bottom() - 1, pen_);
  canvas.DrawLine(r.Right() - 1, r.top, r.Right() - 1, r.Bottom() - 1, pen_);
}

}  // namespace fw
