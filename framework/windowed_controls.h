#pragma once
// Controls with a window of their own: they lie above every graphic control, and take
// the keyboard focus in creation (tab) order.
#include <algorithm>
#include <string>
#include <string_view>

#include "framework/canvas.h"
#include "framework/control.h"

namespace fw {

class Button : public Control {
 public:
  Button(Form& form, std::string name, Rect bounds, std::string caption);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // Pushed in: the left button went down on it and is held with the pointer inside.
  bool Pushed() const { return pushed_; }

  bool Windowed() const override { return true; }
  bool DoubleClickIsClick() const override { return true; }
  bool CanFocus() const override { return true; }
  bool KeyDown(Key key, KeyMods mods = {}) override;
  void PointerPressed(int x, int y, bool doubleClick, KeyMods mods) override;
  void PointerDragged(int x, int y, bool inside) override;
  void PointerReleased() override;
  void Paint(Canvas& canvas) override;

 protected:
  // The face and the caption, which lie one pixel right and down while pushed; subclasses
  // add a glyph at PushOffset.
  void PaintFace(Canvas& canvas, int textLeft, int textWidth);
  int PushOffset() const { return pushed_ ? 1 : 0; }

 private:
  void SetPushed(bool pushed);
  std::string caption_;
  bool pushed_ = false;
};

// A push button with a glyph; as a Cancel button, Esc presses it while it is shown.
class BitBtn : public Button {
 public:
  BitBtn(Form& form, std::string name, Rect bounds, std::string caption, Xpm glyph, bool cancel);
  bool IsCancel() const override { return cancel_; }
  void Paint(Canvas& canvas) override;

 private:
  Xpm glyph_;
  bool cancel_;
};

// Changing the state, by the user or by code, runs OnClick.
class CheckBox : public Control {
 public:
  CheckBox(Form& form, std::string name, Rect bounds, std::string caption);
  const std::string& Caption() const { return caption_; }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

  bool Windowed() const override { return true; }
  bool DoubleClickIsClick() const override { return true; }
  bool CanFocus() const override { return true; }
  bool KeyDown(Key key, KeyMods mods = {}) override;
  void Click() override;
  void Paint(Canvas& canvas) override;

 private:
  std::string caption_;
  bool checked_ = false;
};

// A one-line edit box as desktop users know it: the caret placed by a click; a selection
// made by dragging, a double click (one word), Shift with the caret keys or Ctrl+A; typing,
// Backspace, Delete and pastes replacing it; Ctrl+C/X/V (and Ctrl+Insert, Shift+Delete,
// Shift+Insert) on the clipboard; a selection offered as X's primary selection, which the
// middle button pastes; the text scrolled sideways so the caret stays in view.
// Changing the text, by the user or by code, runs OnChange once per change: a paste or a
// cut is one change.
class Edit : public Control {
 public:
  Edit(Form& form, std::string name, Rect bounds, std::string text);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  std::size_t Caret() const { return caret_; }
  // The selection runs between the anchor and the caret, in either order.
  std::size_t SelStart() const { return std::min(anchor_, caret_); }
  std::size_t SelLength() const { return std::max(anchor_, caret_) - SelStart(); }
  std::string SelText() const { return text_.substr(SelStart(), SelLength()); }
  void Select(std::size_t anchor, std::size_t caret);
  // How far the text is scrolled to the left, in pixels.
  int ScrollX() const { return scroll_; }
  // Where the text is drawn, in the form's coordinates.
  Rect TextArea() const;

  NotifyEvent OnChange;

  bool Windowed() const override { return true; }
  bool CanFocus() const override { return true; }
  bool KeyDown(Key key, KeyMods mods = {}) override;
  void KeyChar(char c) override;
  void PointerPressed(int x, int y, bool doubleClick, KeyMods mods) override;
  void PointerDragged(int x, int y, bool inside) override;
  void PointerReleased() override;
  void MiddlePressed(int x, int y) override;
  void Paste(std::string_view text) override;
  void Paint(Canvas& canvas) override;

 private:
  int Width(std::size_t chars) const;  // of the text's first characters
  std::size_t IndexAt(int x) const;    // the character boundary nearest to x (own coordinates)
  // The fewest characters whose width reaches textX; beyond the text, its length + 1.
  std::size_t Reaching(int textX) const;
  std::size_t WordLeft(std::size_t from) const;
  std::size_t WordRight(std::size_t from) const;
  void MoveCaret(std::size_t to, bool extend);
  void Replace(std::string_view with);  // the selection, or nothing at the caret
  void Copy();
  void OfferPrimary();
  void Change(std::string text, std::size_t caret);
  void ScrollToCaret();

  std::string text_;
  std::size_t caret_, anchor_;
  int scroll_ = 0;
  bool dragging_ = false;
};

}  // namespace fw
