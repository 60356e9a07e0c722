#pragma once
// An XPM picture as RGBA pixels, for the window icon. FLTK's own conversion draws the
// picture pixel by pixel through its drawing layer (about four million instructions for a
// 32 x 32 icon, at every start); the pictures here only use "#RRGGBB" colours and None.
#include <optional>
#include <span>
#include <vector>

#include "framework/canvas.h"

namespace fw::fltk {

struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // width * height * 4, rows top to bottom
};

// A picture's lines, with the array's real length: the header's counts are only claims,
// and the compiled-in arrays have no null line at their end.
using XpmLines = std::span<const char* const>;

// Null when the picture uses anything else (named colours, other keys than "c", more than
// two characters per pixel) or is malformed; the caller then falls back to FLTK.
std::optional<RgbaPicture> XpmToRgba(XpmLines picture);

// Whether the header can be read and the palette and rows it announces are all there, so
// that FLTK, which trusts the header, may read the picture.
bool XpmLinesFit(XpmLines picture);

}  // namespace fw::fltk
