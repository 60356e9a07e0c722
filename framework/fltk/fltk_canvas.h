#pragma once
// Draws the elements with FLTK's drawing functions into whatever FLTK has made current
// (the main window's back buffer while it repaints).
#include <memory>
#include <unordered_map>

#include "framework/canvas.h"
#include "framework/fltk/xpm_enlarge.h"
#include "framework/fltk/xpm_transparency.h"

class Fl_Pixmap;

namespace fw::fltk {

// One Fl_Pixmap per picture, created when the picture is first drawn and kept: the X
// pixmap and its mask are then made once, not at every repaint. On a scaled window the
// picture is enlarged once, here, and drawn at its enlarged size from then on.
class PixmapCache {
 public:
  explicit PixmapCache(int scale = 1);
  ~PixmapCache();
  PixmapCache(const PixmapCache&) = delete;
  PixmapCache& operator=(const PixmapCache&) = delete;
  Fl_Pixmap& Get(Xpm picture);
  int Scale() const { return scale_; }
  // Forgets every picture; the next draws make them at the new scale.
  void SetScale(int scale);

 private:
  struct Entry {
    std::unique_ptr<EnlargedXpm> enlarged;        // the data the pixmap shows, when scaled
    std::unique_ptr<LocalTransparencyXpm> local;  // the same with "None" read by Xlib alone
    std::unique_ptr<Fl_Pixmap> pixmap;
  };
  int scale_;
  std::unordered_map<Xpm, Entry> pixmaps_;
};

// Every clip here is a rectangle, so the canvas clips rectangles and pictures itself and
// leaves FLTK's clip alone: an FLTK clip region costs a region built, intersected and sent
// to the X server at each push and again at each pop. Only text, whose glyphs may reach
// out of their box, is drawn inside a real clip.
//
// Coordinates are the form's; on a scaled window each of its pixels is a square of
// scale x scale pixels of the drawable, pictures come enlarged from the cache and texts
// are drawn at the scaled pixel size.
class FltkCanvas : public Canvas {
 public:
  explicit FltkCanvas(PixmapCache& pixmaps) : pixmaps_(pixmaps), scale_(pixmaps.Scale()) {}

  void PushClip(const Rect& r) override;
  void PopClip() override;
  void FillRect(const Rect& r, Color c) override;
  void DrawLine(int x1, int y1, int x2, int y2, Color c) override;
  void DrawPicture(Xpm picture, int x, int y) override;
  void DrawText(const Rect& box, std::string_view text, const Font& font, Alignment align) override;
  void DrawFocusRect(const Rect& r) override;

  // Where the form's point (0,0) lies in the drawable, minus: a canvas drawing a part of
  // the form into a picture of that part sets the part's corner here.
  void SetOrigin(int x, int y) { originX_ = x, originY_ = y; }

 private:
  static constexpr int kMaxDepth = 16;
  // The current clip, or everything when none was pushed.
  Rect Clip() const { return depth_ > 0 ? clips_[depth_ - 1] : Rect{-32768, -32768, 65535, 65535}; }

  PixmapCache& pixmaps_;
  const int scale_;
  Rect clips_[kMaxDepth];
  int depth_ = 0;
  int overflow_ = 0;  // pushes beyond kMaxDepth, which clip nothing further
  int originX_ = 0, originY_ = 0;
};

}  // namespace fw::fltk
