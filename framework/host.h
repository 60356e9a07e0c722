#pragma once
// What the element model needs of the system that shows it: a clock, a way to block, a
// screen, text metrics, repaint requests, the window's frame, pop-up menus, hints and
// message boxes. FltkHost puts it on an X11 display; HeadlessHost runs it on a manual clock.
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/geometry.h"
#include "framework/message_box.h"

namespace fw {

class Application;
class Form;
class PopupMenu;

// Which window-level property changed, so the host can update only that.
enum class WindowProperty { Caption, ClientHeight, Position, FormStyle, Color, Title };

// X's two selections: PRIMARY holds what was last selected (pasted with the middle
// button), CLIPBOARD what was last copied or cut (pasted with Ctrl+V).
enum class Selection { Primary, Clipboard };

struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // The application built on this host (there is one).
  virtual void Attached(Application& app) = 0;

  virtual std::uint64_t NowMs() = 0;
  // Blocks the GUI thread: no handler runs and nothing is painted meanwhile.
  virtual void Sleep(unsigned ms) = 0;
  // The next timer due time may have changed.
  virtual void TimersChanged() = 0;

  virtual int TextWidth(const Font& font, std::string_view text) = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual FrameExtents Frame() = 0;

  // A part of the form needs repainting at the next idle moment.
  virtual void Invalidate(Form& form, const Rect& r) = 0;
  // Carries out the pending repaint of the form now, inside the running handler.
  virtual void UpdateNow(Form& form) = 0;
  virtual void WindowChanged(Form& form, WindowProperty what) = 0;

  // Shows the pop-up menu at client position x, y; returns the index of the chosen item or -1.
  virtual int ShowPopup(Form& form, PopupMenu& menu, int x, int y) = 0;
  // The hint under the pointer changed (empty: none).
  virtual void HintChanged(Form& form, const std::string& hint, const Rect& area) = 0;

  // Offers text as the content of a selection, for this and every other program.
  virtual void SetSelection(Selection which, const std::string& text) = 0;
  // Asks for a selection's text; the host hands it to Form::Paste, now or later (nothing
  // arrives when the selection is empty or its owner does not answer).
  virtual void RequestPaste(Form& form, Selection which) = 0;

  virtual MessageBoxes& Boxes() = 0;

  // Shows the main form and delivers events until the application is terminated.
  virtual void Run(Application& app) = 0;
  // The application asked to quit: wake the loop so it takes the request.
  virtual void QuitRequested() = 0;
};

}  // namespace fw
