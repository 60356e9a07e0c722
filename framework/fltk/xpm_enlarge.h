#pragma once
// A picture in XPM form enlarged by a whole factor, each pixel becoming a square of
// factor x factor pixels of the same colour (or transparency): the pixel art stays crisp.
#include <string>
#include <vector>

#include "framework/canvas.h"

namespace fw::fltk {

class EnlargedXpm {
 public:
  // An empty picture (Data() null) when the source's header or rows cannot be read.
  EnlargedXpm(Xpm source, int factor);
  EnlargedXpm(const EnlargedXpm&) = delete;
  EnlargedXpm& operator=(const EnlargedXpm&) = delete;

  // The enlarged picture; it lives as long as this object.
  Xpm Data() const { return lines_.empty() ? nullptr : lines_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<const char*> lines_;
};

}  // namespace fw::fltk
