#include "framework/windowed_controls.h"

#include <algorithm>

#include "framework/form.h"
#include "framework/host.h"

namespace fw {

Button::Button(Form& form, std::string name, Rect bounds, std::string caption)
    : Control(form, nullptr, std::move(name), bounds), caption_(std::move(caption)) {}

void Button::SetCaption(const std::string& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Invalidate();
}

bool Button::KeyDown(Key key) {
  if (key != Key::Enter && key != Key::Space) return false;
  Click();
  return true;
}

void Button::PaintFace(Canvas& canvas, int textLeft, int textWidth) {
  const Rect r = ScreenRect();
  canvas.FillRect(r, clBtnFace);
  const bool focused = Owner().Focused() == this;
  // The focused button carries a black outer line: the look of the default button.
  if (focused) {
    DrawEdge(canvas, r.Inset(1), true, 2);
    canvas.DrawLine(r.left, r.top, r.Right() - 1, r.top, clBlack);
    canvas.DrawLine(r.left, r.Bottom() - 1, r.Right() - 1, r.Bottom() - 1, clBlack);
    canvas.DrawLine(r.left, r.top, r.left, r.Bottom() - 1, clBlack);
    canvas.DrawLine(r.Right() - 1, r.top, r.Right() - 1, r.Bottom() - 1, clBlack);
  } else {
    DrawEdge(canvas, r, true, 2);
  }
  const int h = GetFont().pixelHeight + 4;
  canvas.DrawText({textLeft, r.top + (r.height - h) / 2 + 1, textWidth, h}, caption_, GetFont(),
                  Alignment::Left);
  if (focused) canvas.DrawFocusRect(r.Inset(4));
}

void Button::Paint(Canvas& canvas) {
  const Rect r = ScreenRect();
  const int w = Owner().GetHost().TextWidth(GetFont(), caption_);
  PaintFace(canvas, r.left + (r.width - w) / 2, w);
}

BitBtn::BitBtn(Form& form, std::string name, Rect bounds, std::string caption, Xpm glyph, bool cancel)
    : Button(form, std::move(name), bounds, std::move(caption)), glyph_(glyph), cancel_(cancel) {}

void BitBtn::Paint(Canvas& canvas) {
  // Glyph and caption centred together, 4 pixels apart.
  const Rect r = ScreenRect();
  const int glyph = 18, gap = 4;
  const int w = Owner().GetHost().TextWidth(GetFont(), Caption());
  const int left = r.left + (r.width - (glyph + gap + w)) / 2;
  PaintFace(canvas, left + glyph + gap, w);
  if (glyph_) canvas.DrawPicture(glyph_, left, r.top + (r.height - glyph) / 2);
}

CheckBox::CheckBox(Form& form, std::string name, Rect bounds, std::string caption)
    : Control(form, nullptr, std::move(name), bounds), caption_(std::move(caption)) {}

void CheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Invalidate();
  if (OnClick) OnClick();
}

void CheckBox::Click() { SetChecked(!checked_); }

bool CheckBox::KeyDown(Key key) {
  if (key != Key::Space) return false;
  Click();
  return true;
}

void CheckBox::Paint(Canvas& canvas) {
  const Rect r = ScreenRect();
  canvas.FillRect(r, ParentColor());
  const Rect box{r.left + 1, r.top + (r.height - 13) / 2, 13, 13};
  canvas.FillRect(box.Inset(2), clWhite);
  DrawEdge(canvas, box, false, 2);
  if (checked_) {
    // The tick: a 7-pixel check mark, three pixels thick.
    const int x = box.left + 3, y = box.top + 5;
    for (int i = 0; i < 7; ++i) {
      const int dy = i < 3 ? i : 4 - i;
      canvas.DrawLine(x + i, y + dy, x + i, y + dy + 2, clBlack);
    }
  }
  const int textLeft = box.Right() + 4;
  const Rect text{textLeft, r.top + (r.height - GetFont().pixelHeight - 3) / 2, r.Right() - textLeft,
                  GetFont().pixelHeight + 3};
  canvas.DrawText(text, caption_, GetFont(), Alignment::Left);
  if (Owner().Focused() == this) {
    const int w = Owner().GetHost().TextWidth(GetFont(), caption_);
    canvas.DrawFocusRect({text.left - 1, text.top, std::min(w + 2, text.width + 1), text.height});
  }
}

Edit::Edit(Form& form, std::string name, Rect bounds, std::string text)
    : Control(form, nullptr, std::move(name), bounds), text_(std::move(text)), caret_(text_.size()) {}

void Edit::SetText(const std::string& text) {
  // Writing the text the box already holds changes nothing, not even the caret.
  if (text_ == text) return;
  Change(text, text.size());
}

void Edit::Change(std::string text, std::size_t caret) {
  caret_ = std::min(caret, text.size());
  if (text_ == text) {
    Invalidate();  // the caret may have moved
    return;
  }
  text_ = std::move(text);
  Invalidate();
  if (OnChange) OnChange();
}

bool Edit::KeyDown(Key key) {
  std::string t = text_;
  switch (key) {
    case Key::Backspace:
      if (caret_ == 0) return true;
      t.erase(caret_ - 1, 1);
      Change(std::move(t), caret_ - 1);
      return true;
    case Key::Delete:
      if (caret_ >= t.size()) return true;
      t.erase(caret_, 1);
      Change(std::move(t), caret_);
      return true;
    case Key::Left:
      if (caret_ > 0) --caret_;
      break;
    case Key::Right:
      if (caret_ < t.size()) ++caret_;
      break;
    case Key::Home:
      caret_ = 0;
      break;
    case Key::End:
      caret_ = t.size();
      break;
    default:
      return false;
  }
  Invalidate();
  return true;
}

void Edit::KeyChar(char c) {
  if (static_cast<unsigned char>(c) < 0x20) return;
  std::string t = text_;
  t.insert(caret_, 1, c);
  Change(std::move(t), caret_ + 1);
}

void Edit::Paint(Canvas& canvas) {
  const Rect r = ScreenRect();
  canvas.FillRect(r, clWhite);
  DrawEdge(canvas, r, false, 2);
  const Rect text{r.left + 4, r.top + 3, r.width - 6, r.height - 5};
  canvas.PushClip(text.Inset(0));
  canvas.DrawText(text, text_, GetFont(), Alignment::Left);
  if (Owner().Focused() == this) {
    const int x = text.left + Owner().GetHost().TextWidth(GetFont(), std::string_view(text_).substr(0, caret_));
    canvas.DrawLine(x, text.top, x, text.top + GetFont().pixelHeight + 1, clBlack);
  }
  canvas.PopClip();
}

}  // namespace fw
