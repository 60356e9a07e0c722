/*
 * Implements push buttons, a check box and a one-line text box, which paint themselves from their
 * stored state. Setters return early when nothing changes and otherwise call Invalidate, leaving
 * the drawing to a later Paint. The two button classes share PaintFace and differ in what they
 * centre. In the text box, caret moves end in Select and edits end in Change; both keep the
 * indices within the text, scroll to the caret and invalidate. The host supplies text widths and
 * the selections.
 */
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

bool Button::KeyDown(Key key, KeyMods) {
  if (key != Key::Enter && key != Key::Space) return false;
  Click();
  return true;
}

void Button::SetPushed(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  Invalidate();
}

void Button::PointerPressed(int, int, bool, KeyMods) {
  SetPushed(true);
}

// Dragging off the held button lets it pop out, and dragging back pushes it in again.
void Button::PointerDragged(int, int, bool inside) {
  SetPushed(inside);
}

void Button::PointerReleased() {
  SetPushed(false);
}

namespace {

// A caption greyed out when disabled: the grey text over a white one a pixel below right.
void DrawCaption(Canvas& canvas, const Rect& box, std::string_view text, const Font& font, bool enabled) {
  if (enabled) {
    canvas.DrawText(box, text, font, Alignment::Left);
    return;
  }
  Font f = font;
  f.color = clBtnHighlight;
  canvas.DrawText(box.Offset(1, 1), text, f, Alignment::Left);
  f.color = clBtnShadow;
  canvas.DrawText(box, text, f, Alignment::Left);
}

// Right() and Bottom() lie one past the last pixel, hence the - 1 on those sides.
void DrawFrame(Canvas& canvas, const Rect& r, Color c) {
  canvas.DrawLine(r.left, r.top, r.Right() - 1, r.top, c);
  canvas.DrawLine(r.left, r.Bottom() - 1, r.Right() - 1, r.Bottom() - 1, c);
  canvas.DrawLine(r.left, r.top, r.left, r.Bottom() - 1, c);
  canvas.DrawLine(r.Right() - 1, r.top, r.Right() - 1, r.Bottom() - 1, c);
}

}  // namespace

// Takes the caption's place as if the button were not pushed and adds PushOffset() itself, so
// callers must pass textLeft without the shift.
void Button::PaintFace(Canvas& canvas, int textLeft, int textWidth) {
  const Rect r = ScreenRect();
  canvas.FillRect(r, clBtnFace);
  const bool focused = Owner().Focused() == this;
  if (pushed_) {
    // Pushed in: a black outer line round a flat shadow-coloured one.
    DrawFrame(canvas, r, clBlack);
    DrawFrame(canvas, r.Inset(1), clBtnShadow);
  } else if (focused) {
    // The focused button carries a black outer line: the look of the default button.
    DrawEdge(canvas, r.Inset(1), true, 2);
    // The edge was drawn one pixel further in to leave the outermost ring free for this line.
    DrawFrame(canvas, r, clBlack);
  } else {
    DrawEdge(canvas, r, true, 2);
  }
  const int h = GetFont().pixelHeight + 4;
  const int shift = PushOffset();
  // With a height of 25 and a 13-pixel font, h is 17 and the caption's box starts (25 - 17) / 2 +
  // 1 = 5 pixels below the top.
  DrawCaption(canvas, {textLeft + shift, r.top + (r.height - h) / 2 + 1 + shift, textWidth, h}, caption_,
              GetFont(), Enabled());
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
  // With a width of 75 and a 30-pixel caption the group is 52 wide, so the glyph starts 11 pixels
  // in and the caption 33.
  const int left = r.left + (r.width - (glyph + gap + w)) / 2;
  PaintFace(canvas, left + glyph + gap, w);
  // Drawn after PaintFace, whose fill would cover it, and shifted here because PaintFace moves
  // only the caption.
  if (glyph_) canvas.DrawPicture(glyph_, left + PushOffset(), r.top + (r.height - glyph) / 2 + PushOffset());
}

CheckBox::CheckBox(Form& form, std::string name, Rect bounds, std::string caption)
    : Control(form, nullptr, std::move(name), bounds), caption_(std::move(caption)) {}

// OnClick runs on every real change, whether it comes from the user or from code. A handler that
// sets the same value again stops at the first test.
void CheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Invalidate();
  if (OnClick) OnClick();
}

void CheckBox::Click() {
  SetChecked(!checked_);
}

bool CheckBox::KeyDown(Key key, KeyMods) {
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
      // Gives 0, 1, 2, 1, 0, -1, -2: down over three columns, then up over four.
      const int dy = i < 3 ? i : 4 - i;
      canvas.DrawLine(x + i, y + dy, x + i, y + dy + 2, clBlack);
    }
  }
  const int textLeft = box.Right() + 4;
  const Rect text{textLeft, r.top + (r.height - GetFont().pixelHeight - 3) / 2, r.Right() - textLeft,
                  GetFont().pixelHeight + 3};
  DrawCaption(canvas, text, caption_, GetFont(), Enabled());
  if (Owner().Focused() == this) {
    // The box starts one pixel left of the text, so the limit text.width + 1 ends it at the
    // control's right side when the caption is too long.
    const int w = Owner().GetHost().TextWidth(GetFont(), caption_);
    canvas.DrawFocusRect({text.left - 1, text.top, std::min(w + 2, text.width + 1), text.height});
  }
}

// Members are initialised in the order the class declares them, so text_ must be declared before
// caret_, and caret_ before anchor_.
Edit::Edit(Form& form, std::string name, Rect bounds, std::string text)
    : Control(form, nullptr, std::move(name), bounds),
      text_(std::move(text)),
      caret_(text_.size()),
      anchor_(caret_) {}

namespace {

constexpr Color kHighlight{0, 0, 128};  // the selection's ground; its text is white
bool IsSpace(char c) {
  return c == ' ';
}

}  // namespace

Rect Edit::TextArea() const {
  const Rect r = ScreenRect();
  return {r.left + 4, r.top + 3, r.width - 6, r.height - 5};
}

int Edit::Width(std::size_t chars) const {
  return Owner().GetHost().TextWidth(GetFont(), std::string_view(text_).substr(0, chars));
}

// Returns the smallest character count whose width is at least textX, or size + 1 when the whole
// text is narrower. With widths 0, 7, 14, 21, a textX of 10 gives 2 and 30 gives 4.
std::size_t Edit::Reaching(int textX) const {
  // The widths grow with the count, so a binary search finds it: a long pasted line is
  // measured a few dozen times, not once per character.
  std::size_t low = 0, high = text_.size() + 1;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (Width(mid) >= textX)
      high = mid;
    else
      low = mid + 1;
  }
  return low;
}

std::size_t Edit::IndexAt(int x) const {
  const int textX = x - (TextArea().left - ScreenRect().left) + scroll_;
  const std::size_t i = Reaching(textX);
  if (i == 0) return 0;
  if (i > text_.size()) return text_.size();
  // Picks the nearer gap between characters: with gaps at 7 and 14, 10 goes to the left one and 11
  // to the right one. A tie goes right.
  return textX - Width(i - 1) < Width(i) - textX ? i - 1 : i;
}

// Skips blanks first, then the word before them: in "ab  cd", 4 leads to 0. WordRight skips the
// word first, so there 0 leads to 4.
std::size_t Edit::WordLeft(std::size_t from) const {
  while (from > 0 && IsSpace(text_[from - 1])) --from;
  while (from > 0 && !IsSpace(text_[from - 1])) --from;
  return from;
}

std::size_t Edit::WordRight(std::size_t from) const {
  while (from < text_.size() && !IsSpace(text_[from])) ++from;
  while (from < text_.size() && IsSpace(text_[from])) ++from;
  return from;
}

// The anchor is the fixed end and may lie on either side of the caret; equal values mean no
// selection.
void Edit::Select(std::size_t anchor, std::size_t caret) {
  anchor_ = std::min(anchor, text_.size());
  caret_ = std::min(caret, text_.size());
  ScrollToCaret();
  Invalidate();
}

void Edit::MoveCaret(std::size_t to, bool extend) {
  Select(extend ? anchor_ : to, to);
}

void Edit::ScrollToCaret() {
  // The caret's pixel column stays inside the box, and no blank opens at the right while
  // text lies hidden at the left.
  const int visible = TextArea().width - 1;
  const int x = Width(caret_);
  if (x < scroll_) scroll_ = x;
  if (x > scroll_ + visible) scroll_ = x - visible;
  // Must come last, since the text may have shrunk: with 100 visible pixels and a scroll of 30, a
  // text now 90 wide brings the scroll back to 0.
  scroll_ = std::clamp(scroll_, 0, std::max(0, Width(text_.size()) - visible));
}

void Edit::SetText(const std::string& text) {
  // Writing the text the box already holds changes nothing, not even the caret.
  if (text_ == text) return;
  // Setting the text from code puts the caret at the end and runs OnChange, as typing does.
  Change(text, text.size());
}

// OnChange comes last, so a handler sees the new text, caret and scroll position. Replacing a
// selection with identical text still collapses it but does not run the handler.
void Edit::Change(std::string text, std::size_t caret) {
  const bool changed = text_ != text;
  text_ = std::move(text);
  caret_ = anchor_ = std::min(caret, text_.size());
  ScrollToCaret();
  Invalidate();
  if (changed && OnChange) OnChange();
}

// Replaces the selection, or inserts at the caret when there is none. In "hello" with 1 to 3
// selected, "X" gives "hXlo" and the caret at 2.
void Edit::Replace(std::string_view with) {
  std::string t = text_;
  t.replace(SelStart(), SelLength(), with);
  Change(std::move(t), SelStart() + with.size());
}

// With nothing selected the clipboard keeps what it holds.
void Edit::Copy() {
  if (SelLength() > 0) Owner().GetHost().SetSelection(Selection::Clipboard, SelText());
}

void Edit::OfferPrimary() {
  if (SelLength() > 0) Owner().GetHost().SetSelection(Selection::Primary, SelText());
}

// Cases that move the caret or select break out, to reach the primary selection offer at the end;
// the others return directly, with false for a key the box does not use.
bool Edit::KeyDown(Key key, KeyMods mods) {
  const bool hasSelection = SelLength() > 0;
  switch (key) {
    case Key::Left:
      if (mods.ctrl)
        MoveCaret(WordLeft(caret_), mods.shift);
      else if (hasSelection && !mods.shift)
        MoveCaret(SelStart(), false);
      else
        MoveCaret(caret_ > 0 ? caret_ - 1 : 0, mods.shift);
      break;
    case Key::Right:
      if (mods.ctrl)
        MoveCaret(WordRight(caret_), mods.shift);
      else if (hasSelection && !mods.shift)
        MoveCaret(SelStart() + SelLength(), false);
      else
        MoveCaret(std::min(caret_ + 1, text_.size()), mods.shift);
      break;
    case Key::Home:
      MoveCaret(0, mods.shift);
      break;
    case Key::End:
      MoveCaret(text_.size(), mods.shift);
      break;
    case Key::Backspace:
      if (hasSelection) {
        Replace({});
      } else if (caret_ > 0) {
        // Selects the character before the caret so that Replace removes it. The anchor is set
        // directly because Change scrolls and repaints anyway.
        anchor_ = caret_ - 1;
        Replace({});
      }
      return true;
    case Key::Delete:
      // Shift+Delete cuts, so the copy must precede the removal; without a selection it deletes
      // nothing.
      if (mods.shift && hasSelection) Copy();
      if (hasSelection) {
        Replace({});
      } else if (caret_ < text_.size() && !mods.shift) {
        anchor_ = caret_ + 1;
        Replace({});
      }
      return true;
    case Key::Insert:
      if (mods.ctrl)
        Copy();
      else if (mods.shift)
        Owner().RequestPaste(this, Selection::Clipboard);
      else
        return false;
      return true;
    case Key::A:
      if (!mods.ctrl) return false;
      Select(0, text_.size());
      break;
    case Key::C:
      if (!mods.ctrl) return false;
      Copy();
      return true;
    case Key::X:
      if (!mods.ctrl) return false;
      if (hasSelection) {
        Copy();
        Replace({});
      }
      return true;
    case Key::V:
      if (!mods.ctrl) return false;
      Owner().RequestPaste(this, Selection::Clipboard);
      return true;
    default:
      return false;
  }
  // Ctrl+A selects without Shift, so it is named here. A move that leaves nothing selected offers
  // nothing.
  if (mods.shift || key == Key::A) OfferPrimary();
  return true;
}

void Edit::KeyChar(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
  // dropped as control characters.
  if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return;
  Replace(std::string_view(&c, 1));
}

void Edit::Paste(std::string_view text) {
  // One line: the text up to its first line break, without control characters.
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') break;
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) line.push_back(c);
  }
  // Replacing with an empty line would delete the selection, so a paste that starts with a line
  // break does nothing.
  if (!line.empty()) Replace(line);
}

void Edit::PointerPressed(int x, int y, bool doubleClick, KeyMods mods) {
  (void)y;
  const std::size_t at = IndexAt(x);
  if (doubleClick) {
    // The word under the pointer, or the run of blanks; right of the text, the last one.
    std::size_t from = at, to = at;
    const int textX = x - (TextArea().left - ScreenRect().left) + scroll_;
    // The character whose cell holds the pointer: the last one starting at or left of it.
    const std::size_t reaching = Reaching(textX + 1);
    // Reaching counts one past the wanted character, hence the - 1. With cells starting at 0 and
    // 7, a textX of 7 gives 2 and so character 1. Right of the text the upper limit picks the last
    // character.
    const std::size_t probe = std::min(reaching > 0 ? reaching - 1 : 0, text_.empty() ? 0 : text_.size() - 1);
    if (!text_.empty()) {
      const bool blank = IsSpace(text_[probe]);
      from = to = probe;
      while (from > 0 && IsSpace(text_[from - 1]) == blank) --from;
      while (to < text_.size() && IsSpace(text_[to]) == blank) ++to;
    }
    Select(from, to);
    OfferPrimary();
    // Keeps the coming drag and release from changing the selection or offering it again.
    dragging_ = false;
    return;
  }
  MoveCaret(at, mods.shift);
  dragging_ = true;
}

void Edit::PointerDragged(int x, int, bool) {
  // The anchor stays where the press left it, and since Select scrolls to the caret, dragging past
  // a side brings hidden text into view.
  if (dragging_) MoveCaret(IndexAt(x), true);
}

void Edit::PointerReleased() {
  if (!dragging_) return;
  dragging_ = false;
  OfferPrimary();
}

void Edit::MiddlePressed(int x, int) {
  // X pastes the primary selection where the middle button goes down.
  MoveCaret(IndexAt(x), false);
  // The host may deliver the text now or later. The caret was moved without extending, so the
  // paste inserts there and does not replace an earlier selection.
  Owner().RequestPaste(this, Selection::Primary);
}

void Edit::Paint(Canvas& canvas) {
  const Rect r = ScreenRect();
  canvas.FillRect(r, Enabled() ? clWhite : clBtnFace);
  DrawEdge(canvas, r, false, 2);
  const Rect area = TextArea();
  canvas.PushClip(area);
  Font font = GetFont();
  if (!Enabled()) font.color = clBtnShadow;
  const bool focused = Owner().Focused() == this;
  // Where the first character would start; when scrolled this lies left of the area, and the clip
  // hides what sticks out.
  const int x0 = area.left - scroll_;
  // Draws one stretch of the text, placed by prefix widths so that the stretches join up. Without
  // focus both from and to are 0, and the last call draws everything.
  auto part = [&](std::size_t from, std::size_t to, const Font& f) {
    if (to <= from) return;
    // The last part's box runs on to the area's end, the others end where the next begins.
    const int left = x0 + Width(from);
    const int right = to == text_.size() ? std::max(area.Right(), x0 + Width(to)) : x0 + Width(to);
    canvas.DrawText({left, area.top, right - left, area.height},
                    std::string_view(text_).substr(from, to - from), f, Alignment::Left);
  };
  // The selection shows while the box has the focus, as a white text on a dark ground.
  const std::size_t from = focused ? SelStart() : 0, to = focused ? from + SelLength() : 0;
  part(0, from, font);
  if (to > from) {
    const int left = x0 + Width(from);
    // The ground goes down before the selected text, which it would otherwise cover.
    canvas.FillRect({left, area.top, Width(to) - Width(from), font.pixelHeight + 3}, kHighlight);
    Font selected = font;
    selected.color = clWhite;
    part(from, to, selected);
  }
  part(to, text_.size(), font);
  if (focused) {
    const int x = x0 + Width(caret_);
    canvas.DrawLine(x, area.top, x, area.top + font.pixelHeight + 1, clBlack);
  }
  canvas.PopClip();
}

}  // namespace fw
