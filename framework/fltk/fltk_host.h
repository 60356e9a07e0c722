#pragma once
// The element model on an X11 display through FLTK 1.3: the main form in one top-level
// window, painted only where it was invalidated, the timers on one FLTK timeout for the
// next due time, pop-up menus, hints as tooltips and message boxes of our own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/canvas.h"
#include "framework/fltk/xpm_rgba.h"
#include "framework/host.h"

class Fl_RGB_Image;

namespace fw {

namespace fltk {
class FormWindow;
class FltkMessageBoxes;
class PixmapCache;
}  // namespace fltk

struct FltkHostOptions {
  // The X class of the main window; both halves of WM_CLASS carry it.
  std::string xclass;
  // Screen pixels per pixel of the forms; 0 takes it from the desktop's settings. Either
  // way a window that would not fit on the screen is shown at the largest factor that fits.
  int scale = 0;
};

class FltkHost : public Host {
 public:
  explicit FltkHost(FltkHostOptions options = {});
  ~FltkHost() override;
  FltkHost(const FltkHost&) = delete;
  FltkHost& operator=(const FltkHost&) = delete;

  // The window's icon (also used for the application); may be set before or after showing.
  void SetIcon(fltk::XpmLines icon);
  // Joins a descriptor to the loop: onReadable runs on the GUI thread whenever it can be read.
  void WatchFd(int fd, std::function<void()> onReadable);
  void UnwatchFd(int fd);

  // Shows the main form without entering the loop; Run does this itself.
  void Show(Application& app);
  // Delivers events until done() holds or limitSeconds have passed; returns done().
  bool RunUntil(const std::function<bool()>& done, double limitSeconds);
  // The main window's X window id once shown, else 0.
  unsigned long WindowId() const;
  // Brings the shown main window up: restored if minimised, raised above its peers.
  void Raise();
  // Screen pixels per pixel of the forms, decided at the first need (opens the display).
  int Scale();

  // Host
  void Attached(Application& app) override;
  std::uint64_t NowMs() override;
  void Sleep(unsigned ms) override;
  void TimersChanged() override;
  int TextWidth(const Font& font, std::string_view text) override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  FrameExtents Frame() override;
  void Invalidate(Form& form, const Rect& r) override;
  void UpdateNow(Form& form) override;
  void WindowChanged(Form& form, WindowProperty what) override;
  int ShowPopup(Form& form, PopupMenu& menu, int x, int y) override;
  void HintChanged(Form& form, const std::string& hint, const Rect& area) override;
  void SetSelection(Selection which, const std::string& text) override;
  void RequestPaste(Form& form, Selection which) override;
  MessageBoxes& Boxes() override;
  void Run(Application& app) override;
  void QuitRequested() override;

 private:
  static void OnTimerFd(int fd, void* self);
  static void OnWake(void* self);
  static void OnApplyTitles(void* self);
  static void OnFd(int fd, void* self);
  static int OnSystemEvent(void* xevent, void* self);
  void ProgramTimeout();
  void ApplyIcon();
  void HideWindow();
  void SetScale(int scale);
  // The frame around the main window in screen pixels; Frame() gives it in the form's.
  FrameExtents ScreenFrame();

  FltkHostOptions options_;
  int scale_ = 0;  // 0 until decided
  Application* app_ = nullptr;
  std::unique_ptr<fltk::PixmapCache> pixmaps_;
  std::unique_ptr<fltk::FltkMessageBoxes> boxes_;
  std::unique_ptr<fltk::FormWindow> window_;
  fltk::XpmLines icon_;
  std::vector<unsigned char> iconPixels_;  // the icon's RGBA pixels, which iconImage_ shows
  std::unique_ptr<Fl_RGB_Image> iconImage_;
  FrameExtents frame_;  // in screen pixels
  // The window was placed with the frame the window manager promised; once it reports the
  // real one, the place is checked once more.
  bool placementChecked_ = false;
  int timerFd_ = -1;  // wakes the loop when the next round is due
  bool timeoutArmed_ = false;
  std::uint64_t armedDue_ = 0;  // the descriptor's next expiry
  unsigned armedPeriod_ = 0;    // and the interval it repeats at
  bool titlesPending_ = false;
  std::map<int, std::function<void()>> fds_;
};

}  // namespace fw
