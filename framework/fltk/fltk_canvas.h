#pragma once
// Draws the elements with FLTK's drawing functions into whatever FLTK has made current
// (the main window's back buffer while it repaints).
#include <memory>
#include <unordered_map>

#include "framework/canvas.h"

class Fl_Pixmap;

namespace fw::fltk {

// One Fl_Pixmap per picture, created when the picture is first drawn and kept: the X
// pixmap and its mask are then made once, not at every repaint.
class PixmapCache {
 public:
  PixmapCache();
  ~PixmapCache();
  PixmapCache(const PixmapCache&) = delete;
  PixmapCache& operator=(const PixmapCache&) = delete;
  Fl_Pixmap& Get(Xpm picture);

 private:
  std::unordered_map<Xpm, std::unique_ptr<Fl_Pixmap>> pixmaps_;
};

class FltkCanvas : public Canvas {
 public:
  explicit FltkCanvas(PixmapCache& pixmaps) : pixmaps_(pixmaps) {}

  void PushClip(const Rect& r) override;
  void PopClip() override;
  void FillRect(const Rect& r, Color c) override;
  void DrawLine(int x1, int y1, int x2, int y2, Color c) override;
  void DrawPicture(Xpm picture, int x, int y) override;
  void DrawText(const Rect& box, std::string_view text, const Font& font, Alignment align) override;
  void DrawFocusRect(const Rect& r) override;

 private:
  PixmapCache& pixmaps_;
};

}  // namespace fw::fltk
