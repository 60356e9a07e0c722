#pragma once
// A host without a display, on a manual clock: tests advance time, and timers fire in
// deadline order exactly as they would on the real loop, merging ticks missed while a
// handler blocked. What the form paints is recorded as a simple screen model.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/canvas.h"
#include "framework/control.h"
#include "framework/host.h"

namespace fw {

// What is on the screen: the texts and pictures painted last, each until something is
// painted over it.
class ScreenModel : public Canvas {
 public:
  struct TextOp {
    Rect box;
    std::string text;
    Font font;
    std::uint64_t seq = 0;  // painting order
  };
  struct PictureOp {
    Rect box;
    Xpm picture;
    std::uint64_t seq = 0;
  };

  // The texts shown inside r, in painting order; a text whose part inside r was painted
  // over afterwards does not show there.
  std::vector<std::string> TextsIn(const Rect& r) const;
  // The picture showing at a point, or nullptr (also where something opaque was painted
  // over it afterwards).
  Xpm PictureAt(int x, int y) const;
  // The colour last filled at a point (before any text or picture).
  Color FillAt(int x, int y) const;
  // Forgets whatever lies outside `area`, as when the window shrinks.
  void Crop(const Rect& area);

  void PushClip(const Rect& r) override;
  void PopClip() override;
  void FillRect(const Rect& r, Color c) override;
  void DrawLine(int x1, int y1, int x2, int y2, Color c) override;
  void DrawPicture(Xpm picture, int x, int y) override;
  void DrawText(const Rect& box, std::string_view text, const Font& font, Alignment align) override;
  void DrawFocusRect(const Rect&) override {}

 private:
  struct FillOp {
    Rect box;
    Color color;
    std::uint64_t seq = 0;
  };
  // Whether a fill painted after `seq` covers all of `area`.
  bool CoveredAfter(std::uint64_t seq, const Rect& area) const;
  Rect Clip() const { return clips_.empty() ? Rect{-100000, -100000, 200000, 200000} : clips_.back(); }
  std::vector<Rect> clips_;
  std::vector<TextOp> texts_;
  std::vector<PictureOp> pictures_;
  std::vector<FillOp> fills_;
  std::uint64_t seq_ = 0;
};

class HeadlessHost : public Host, public MessageBoxes {
 public:
  struct BoxRecord {
    std::string text, caption;
    unsigned flags;
  };

  HeadlessHost();

  // Moves the clock on by ms, firing every timer that falls due on the way, in order.
  void Advance(std::uint64_t ms);
  // Paints what is pending, as the real loop does when it is idle.
  void PaintPending();
  // Runs the event loop from the test: pointer and key input followed by an idle paint.
  void Click(Form& form, int x, int y, MouseButton button = MouseButton::Left);

  const ScreenModel& Screen() const { return screen_; }
  std::uint64_t Now() const { return now_; }
  std::uint64_t SleptMs() const { return slept_; }
  int InvalidateCount() const { return invalidations_; }
  const std::vector<WindowProperty>& WindowChanges() const { return windowChanges_; }
  const std::vector<BoxRecord>& ShownBoxes() const { return boxes_; }
  const std::string& CurrentHint() const { return hint_; }
  bool QuitWasRequested() const { return quit_; }

  // Answers pop-up menus: receives the menu and returns the index chosen (-1: none).
  std::function<int(PopupMenu&, int x, int y)> OnPopup;
  // Runs while a message box is "open", before it returns (a test may advance time here).
  std::function<void(const BoxRecord&)> OnBox;
  // The two X selections as other programs would see them; a test may put text there as
  // if another program had selected or copied it.
  std::string primary, clipboard;

  // Run() gives up after this much virtual time, so a test cannot loop forever.
  std::uint64_t runLimitMs = 24ull * 3600 * 1000;
  int screenWidth = 1024, screenHeight = 768;
  FrameExtents frame{3, 3, 22, 3};

  // Host
  void Attached(Application& app) override { app_ = &app; }
  std::uint64_t NowMs() override { return now_; }
  void Sleep(unsigned ms) override;
  void TimersChanged() override {}
  int TextWidth(const Font& font, std::string_view text) override;
  int ScreenWidth() override { return screenWidth; }
  int ScreenHeight() override { return screenHeight; }
  FrameExtents Frame() override { return frame; }
  void Invalidate(Form& form, const Rect& r) override;
  void UpdateNow(Form& form) override;
  void WindowChanged(Form& form, WindowProperty what) override;
  int ShowPopup(Form& form, PopupMenu& menu, int x, int y) override;
  void HintChanged(Form& form, const std::string& hint, const Rect& area) override;
  void SetSelection(Selection which, const std::string& text) override;
  void RequestPaste(Form& form, Selection which) override;
  MessageBoxes& Boxes() override { return *this; }
  void Run(Application& app) override;
  void QuitRequested() override { quit_ = true; }

  // MessageBoxes
  int Show(const std::string& text, const std::string& caption, unsigned flags) override;

 private:
  // Marks part of the form for the next idle paint, as the window system's expose does.
  void Expose(Form& form, const Rect& r);

  Application* app_ = nullptr;
  std::uint64_t now_ = 0;
  std::uint64_t slept_ = 0;
  Form* damagedForm_ = nullptr;
  Rect damage_;
  int invalidations_ = 0;
  ScreenModel screen_;
  std::vector<WindowProperty> windowChanges_;
  std::vector<BoxRecord> boxes_;
  std::string hint_;
  bool quit_ = false;
};

}  // namespace fw
