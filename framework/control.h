#pragma once
// The base of every element on the form. Graphic controls (picture, label, shape) are
// painted by their parent in creation order; windowed controls (panel, buttons, check box,
// edit box) lie above all graphic ones and among themselves in creation order.
#include <functional>
#include <string>

#include "framework/canvas.h"
#include "framework/geometry.h"

namespace fw {

class Form;
class Panel;

enum class MouseButton { Left, Right, Middle };
enum class Key { Escape, Tab, ShiftTab, Enter, Space, Backspace, Delete, Left, Right, Home, End, Other };

using NotifyEvent = std::function<void()>;
using MouseEvent = std::function<void(MouseButton button, int x, int y)>;
using MouseMoveEvent = std::function<void(int x, int y)>;

class Control {
 public:
  // Registers the control with its form (and panel, if any) in creation order.
  Control(Form& form, Panel* parent, std::string name, Rect bounds);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  Form& Owner() const { return form_; }
  Panel* Parent() const { return parent_; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Visible and every parent visible.
  bool Showing() const;

  // Relative to the parent's client area (the form's, or the panel's inside).
  const Rect& Bounds() const { return bounds_; }
  void SetBounds(const Rect& r);
  // In the form's client coordinates.
  Rect ScreenRect() const;

  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool on) { showHint_ = on; }

  const Font& GetFont() const { return font_; }
  void SetFont(const Font& f);

  // Repaint requests: Invalidate waits for the loop; Update paints the pending part now.
  void Invalidate();
  void Update();

  virtual bool Windowed() const = 0;
  virtual void Paint(Canvas& canvas) = 0;
  // The second press of a double click counts as a click only on buttons and check boxes.
  virtual bool DoubleClickIsClick() const { return false; }
  virtual bool CanFocus() const { return false; }
  // A Cancel button: Esc presses it while it is shown.
  virtual bool IsCancel() const { return false; }
  // Keyboard input while focused; returns whether the key was used.
  virtual bool KeyDown(Key) { return false; }
  virtual void KeyChar(char) {}
  // A completed click: runs OnClick (a check box changes its state first).
  virtual void Click();

  NotifyEvent OnClick;
  MouseMoveEvent OnMouseMove;
  MouseEvent OnMouseDown;
  MouseEvent OnMouseUp;

 protected:
  // The colour behind this control when it has none of its own.
  Color ParentColor() const;

 private:
  Form& form_;
  Panel* parent_;
  std::string name_;
  Rect bounds_;
  bool visible_ = true;
  std::string hint_;
  bool showHint_ = true;
  Font font_;
};

}  // namespace fw
