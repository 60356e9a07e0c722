#pragma once
// What elements draw with. The FLTK host draws on the window; the headless host records
// what was drawn so tests can see what the screen would show. Coordinates are the form's
// client coordinates.
#include <string_view>

#include "framework/geometry.h"

namespace fw {

using Xpm = const char* const*;  // a picture in XPM form; the colour None is transparent

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void PushClip(const Rect& r) = 0;  // intersects with the current clip
  virtual void PopClip() = 0;
  virtual void FillRect(const Rect& r, Color c) = 0;
  // A horizontal or vertical line, both end points included.
  virtual void DrawLine(int x1, int y1, int x2, int y2, Color c) = 0;
  virtual void DrawPicture(Xpm picture, int x, int y) = 0;
  // Text on one line inside box, top-aligned, left or centred.
  virtual void DrawText(const Rect& box, std::string_view text, const Font& font, Alignment align) = 0;
  // A dotted focus rectangle.
  virtual void DrawFocusRect(const Rect& r) = 0;
};

// Bevelled edges: a raised or sunken frame of the given width (1 or 2), light from the top left.
void DrawEdge(Canvas& c, const Rect& r, bool raised, int width);

}  // namespace fw
