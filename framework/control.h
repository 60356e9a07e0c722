#pragma once
// The base of every element on the form. Graphic controls (picture, label, shape) are
// painted by their parent in creation order; windowed controls (panel, buttons, check box,
// edit box) lie above all graphic ones and among themselves in creation order.
#include <functional>
#include <string>
#include <string_view>

#include "framework/canvas.h"
#include "framework/geometry.h"

namespace fw {

class Form;
class Panel;

enum class MouseButton { Left, Right, Middle };
// The keys the controls react to; the letters only come with Ctrl (typed, they arrive as
// characters).
enum class Key {
  Escape,
  Tab,
  ShiftTab,
  Enter,
  Space,
  Backspace,
  Delete,
  Insert,
  Left,
  Right,
  Home,
  End,
  A,
  C,
  V,
  X,
  Other
};
// The modifier keys held with a key or a press.
struct KeyMods {
  bool shift = false;
  bool ctrl = false;
};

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
  // A disabled control takes no focus, keys or pointer input and draws its text greyed.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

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
  virtual bool KeyDown(Key, KeyMods = {}) { return false; }
  virtual void KeyChar(char) {}
  // The control's own reaction to the left button, before its handlers run: pressed on
  // it, moved while held (inside: whether the pointer is over the control), released.
  // Positions are the control's own.
  virtual void PointerPressed(int /*x*/, int /*y*/, bool /*doubleClick*/, KeyMods) {}
  virtual void PointerDragged(int /*x*/, int /*y*/, bool /*inside*/) {}
  virtual void PointerReleased() {}
  // The middle button pressed on it: where X pastes its primary selection.
  virtual void MiddlePressed(int /*x*/, int /*y*/) {}
  // Text the control asked for (Form::RequestPaste) has arrived.
  virtual void Paste(std::string_view) {}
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
  bool enabled_ = true;
  std::string hint_;
  bool showHint_ = true;
  Font font_;
};

}  // namespace fw
