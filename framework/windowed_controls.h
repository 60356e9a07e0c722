#pragma once
// Controls with a window of their own: they lie above every graphic control, and take
// the keyboard focus in creation (tab) order.
#include <string>

#include "framework/canvas.h"
#include "framework/control.h"

namespace fw {

class Button : public Control {
 public:
  Button(Form& form, std::string name, Rect bounds, std::string caption);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  bool Windowed() const override { return true; }
  bool DoubleClickIsClick() const override { return true; }
  bool CanFocus() const override { return true; }
  bool KeyDown(Key key) override;
  void Paint(Canvas& canvas) override;

 protected:
  // The face without the caption: subclasses add a glyph.
  void PaintFace(Canvas& canvas, int textLeft, int textWidth);

 private:
  std::string caption_;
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
  bool KeyDown(Key key) override;
  void Click() override;
  void Paint(Canvas& canvas) override;

 private:
  std::string caption_;
  bool checked_ = false;
};

// A one-line edit box. Changing the text, by typing or by code, runs OnChange.
class Edit : public Control {
 public:
  Edit(Form& form, std::string name, Rect bounds, std::string text);
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  std::size_t Caret() const { return caret_; }

  NotifyEvent OnChange;

  bool Windowed() const override { return true; }
  bool CanFocus() const override { return true; }
  bool KeyDown(Key key) override;
  void KeyChar(char c) override;
  void Paint(Canvas& canvas) override;

 private:
  void Change(std::string text, std::size_t caret);
  std::string text_;
  std::size_t caret_;
};

}  // namespace fw
