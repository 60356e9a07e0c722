#include "framework/fltk/fltk_canvas.h"

#include <FL/Fl_Pixmap.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "framework/fltk/font_table.h"

namespace fw::fltk {

PixmapCache::PixmapCache(int scale) : scale_(scale) {}
PixmapCache::~PixmapCache() = default;

Fl_Pixmap& PixmapCache::Get(Xpm picture) {
  Entry& slot = pixmaps_[picture];
  if (!slot.pixmap) {
    if (scale_ > 1) slot.enlarged = std::make_unique<EnlargedXpm>(picture, scale_);
    // A picture that cannot be enlarged is shown at its own size rather than not at all.
    Xpm data = slot.enlarged && slot.enlarged->Data() ? slot.enlarged->Data() : picture;
    slot.local = std::make_unique<LocalTransparencyXpm>(data);
    if (slot.local->Data()) data = slot.local->Data();
    slot.pixmap = std::make_unique<Fl_Pixmap>(data);
  }
  return *slot.pixmap;
}

void PixmapCache::SetScale(int scale) {
  if (scale == scale_) return;
  pixmaps_.clear();
  scale_ = scale;
}

void FltkCanvas::PushClip(const Rect& r) {
  if (depth_ == kMaxDepth) {
    ++overflow_;
    return;
  }
  clips_[depth_] = depth_ > 0 ? clips_[depth_ - 1].Intersect(r) : r;
  ++depth_;
}

void FltkCanvas::PopClip() {
  if (overflow_ > 0)
    --overflow_;
  else if (depth_ > 0)
    --depth_;
}

void FltkCanvas::FillRect(const Rect& r, Color c) {
  const Rect a = r.Intersect(Clip());
  if (a.Empty()) return;
  if (scale_ == 1) {
    fl_rectf(a.left - originX_, a.top - originY_, a.width, a.height, c.r, c.g, c.b);
    return;
  }
  fl_rectf((a.left - originX_) * scale_, (a.top - originY_) * scale_, a.width * scale_, a.height * scale_,
           c.r, c.g, c.b);
}

void FltkCanvas::DrawLine(int x1, int y1, int x2, int y2, Color c) {
  // Lines here are horizontal or vertical with both ends included; filling the one-pixel
  // rectangle gives exactly those pixels, whatever the X server does with line ends.
  const int left = std::min(x1, x2), top = std::min(y1, y2);
  FillRect({left, top, std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1}, c);
}

void FltkCanvas::DrawPicture(Xpm picture, int x, int y) {
  if (!picture) return;
  Fl_Pixmap& pixmap = pixmaps_.Get(picture);
  // Only the part inside the clip is copied, straight from the picture's own offset.
  if (scale_ == 1) {
    const Rect a = Rect{x, y, pixmap.w(), pixmap.h()}.Intersect(Clip());
    if (a.Empty()) return;
    pixmap.draw(a.left - originX_, a.top - originY_, a.width, a.height, a.left - x, a.top - y);
    return;
  }
  const int s = scale_;
  const Rect a = Rect{x, y, pixmap.w() / s, pixmap.h() / s}.Intersect(Clip());
  if (a.Empty()) return;
  pixmap.draw((a.left - originX_) * s, (a.top - originY_) * s, a.width * s, a.height * s, (a.left - x) * s,
              (a.top - y) * s);
}

void FltkCanvas::DrawText(const Rect& box, std::string_view text, const Font& font, Alignment align) {
  if (text.empty() || box.Empty()) return;
  FontTable& fonts = FontTable::Instance();
  const int s = scale_;
  if (s == 1) {
    fonts.Select(font);
  } else {
    Font scaled = font;
    scaled.pixelHeight *= s;
    fonts.Select(scaled);
  }
  const std::string utf8 = AnsiToUtf8(text);
  const int n = static_cast<int>(utf8.size());
  // Centred in screen pixels, so a scaled text sits exactly in the middle of its box.
  int x = (box.left - originX_) * s;
  if (align == Alignment::Center) x += (box.width * s - static_cast<int>(fl_width(utf8.data(), n))) / 2;
  // Top-aligned: the line's cell starts at the box's top, so the baseline lies one
  // ascent below it.
  const int baseline = (box.top - originY_) * s + fl_height() - fl_descent();
  fl_color(font.color.r, font.color.g, font.color.b);
  const Rect clip = Clip();
  fl_push_clip((clip.left - originX_) * s, (clip.top - originY_) * s, std::max(clip.width, 0) * s,
               std::max(clip.height, 0) * s);
  fl_draw(utf8.data(), n, x, baseline);
  fl_pop_clip();
}

void FltkCanvas::DrawFocusRect(const Rect& r) {
  if (r.Empty()) return;
  // The dotted focus frame: every other pixel of the outline.
  fl_color(0, 0, 0);
  const int right = r.Right() - 1, bottom = r.Bottom() - 1;
  const int s = scale_;
  auto dot = [&](int x, int y) {
    if ((x - r.left + y - r.top) % 2 != 0) return;
    if (s == 1)
      fl_point(x - originX_, y - originY_);
    else
      fl_rectf((x - originX_) * s, (y - originY_) * s, s, s);
  };
  const Rect clip = Clip();
  fl_push_clip((clip.left - originX_) * s, (clip.top - originY_) * s, std::max(clip.width, 0) * s,
               std::max(clip.height, 0) * s);
  for (int x = r.left; x <= right; ++x) dot(x, r.top), dot(x, bottom);
  for (int y = r.top + 1; y < bottom; ++y) dot(r.left, y), dot(right, y);
  fl_pop_clip();
}

}  // namespace fw::fltk
