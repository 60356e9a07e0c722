#pragma once
// An XPM picture as RGBA pixels, for the window icon. FLTK's own conversion draws the
// picture pixel by pixel through its drawing layer (about four million instructions for a
// 32 x 32 icon, at every start); the pictures here only use "#RRGGBB" colours and None.
#include <optional>
#include <vector>

#include "framework/canvas.h"

namespace fw::fltk {

struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // width * height * 4, rows top to bottom
};

// Null when the picture uses anything else (named colours, other keys than "c", more than
// two characters per pixel) or is malformed; the caller then falls back to FLTK.
std::optional<RgbaPicture> XpmToRgba(Xpm picture);

}  // namespace fw::fltk
