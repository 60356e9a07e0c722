#pragma once
// A top-level window: its own properties, the elements it owns in creation order, and
// the rules that route pointer and key input to them.
#include <functional>
#include <string>
#include <vector>

#include "framework/control.h"
#include "framework/geometry.h"
#include "framework/host.h"

namespace fw {

class Application;
class Host;
class PopupMenu;

enum class FormStyle { fsNormal, fsStayOnTop };
enum class Position { poDesigned, poScreenCenter };

class Form {
 public:
  Form(Application& app, std::string name, std::string caption, Rect outerPosition, int clientWidth,
       int clientHeight);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Application& App() const { return app_; }
  Host& GetHost() const;
  const std::string& Name() const { return name_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  void SetClientHeight(int height);
  // The outer window's top-left corner on the screen.
  int Left() const { return left_; }
  int Top() const { return top_; }
  Color GetColor() const { return color_; }
  void SetColor(Color c);
  FormStyle GetFormStyle() const { return formStyle_; }
  void SetFormStyle(FormStyle style);
  Position GetPosition() const { return position_; }
  // poScreenCenter places the window at the centre of the screen at once; the setting
  // then reads poDesigned again, so each use centres anew.
  void SetPosition(Position p);
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& f) { font_ = f; }
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool on) { showHint_ = on; }
  PopupMenu* GetPopupMenu() const { return popup_; }
  void SetPopupMenu(PopupMenu* menu) { popup_ = menu; }

  NotifyEvent OnClick;
  MouseMoveEvent OnMouseMove;

  // Elements, in creation order; found by their designer names.
  const std::vector<Control*>& Controls() const { return controls_; }
  Control* Find(const std::string& name) const;
  // The topmost showing element under a client point, or nullptr for the background.
  Control* ControlAt(int x, int y) const;
  // The hint for a client point: the element's own when its hints are on, else the form's.
  const std::string& HintAt(int x, int y) const;
  Control* Focused() const { return focused_; }
  void SetFocus(Control* c);

  // Input from the host, in client coordinates.
  void MouseMove(int x, int y);
  void MouseDown(MouseButton button, int x, int y, bool doubleClick, KeyMods mods = {});
  void MouseUp(MouseButton button, int x, int y);
  // The pointer left the window: the hint goes, and shows again when the pointer comes back.
  void MouseLeave();
  void KeyDown(Key key, KeyMods mods = {});
  void KeyChar(char c);
  // A control asks for the text of an X selection; it arrives at Paste, now or later, and
  // goes to that control if it can still take input.
  void RequestPaste(Control* c, Selection which);
  void Paste(std::string_view text);

  // Paints what intersects `clip`: background, graphic elements, then windowed ones.
  void Paint(Canvas& canvas, const Rect& clip);
  void Invalidate(const Rect& r);

 private:
  friend class Control;
  void Register(Control* c);
  void Unregister(Control* c);
  void Dispatch(const std::function<void()>& handler);
  void UpdateHint(int x, int y);
  void HideHint();
  void FocusNext(bool backwards);
  // A control was hidden or disabled: if the focus can no longer stay where it is, it moves
  // on in tab order.
  void Withdrawn();

  Application& app_;
  std::string name_;
  std::string caption_;
  int left_, top_;
  int clientWidth_, clientHeight_;
  Color color_ = clGray;
  FormStyle formStyle_ = FormStyle::fsNormal;
  Position position_ = Position::poDesigned;
  Font font_;
  std::string hint_;
  bool showHint_ = true;
  PopupMenu* popup_ = nullptr;

  std::vector<Control*> controls_;
  Control* focused_ = nullptr;
  // Pointer capture after a left press: the pressed element, or the background.
  bool captured_ = false;
  Control* captureTarget_ = nullptr;
  bool captureDouble_ = false;
  Control* pasteTarget_ = nullptr;
  // The hint under the pointer and the element it belongs to (nullptr: the background),
  // known once the pointer has moved in the window. A press hides it until the pointer
  // reaches another element or leaves the window.
  bool hintKnown_ = false;
  const Control* hintOwner_ = nullptr;
  const std::string* shownHint_ = nullptr;
  bool hintHidden_ = false;
};

}  // namespace fw
