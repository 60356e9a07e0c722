#pragma once
// FLTK's font slots for the element model's fonts. "MS Sans Serif" is pinned to Liberation
// Sans (Sans when that is missing) by name, so the window looks the same whatever the
// machine's default sans-serif face is. FLTK's font table is process-wide, and so is this.
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "framework/geometry.h"

namespace fw::fltk {

class FontTable {
 public:
  static FontTable& Instance();

  // The FLTK font number for a family and weight.
  int Slot(const char* family, bool bold);
  // Makes the font current for drawing and measuring (opens the display if needed).
  void Select(const Font& font);
  int TextWidth(const Font& font, std::string_view text);
  // The face the family is drawn with, as fontconfig knows it.
  const std::string& FaceFor(const char* family);

 private:
  FontTable() = default;
  std::map<std::pair<std::string, bool>, int> slots_;
  std::map<std::string, std::string> faces_;
  int nextSlot_ = -1;
};

// The element model's texts are 8-bit ANSI (Windows-1252 minus its extra punctuation);
// FLTK wants UTF-8.
std::string AnsiToUtf8(std::string_view text);

}  // namespace fw::fltk
