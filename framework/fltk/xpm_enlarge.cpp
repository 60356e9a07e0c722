/*
 * Builds the enlarged picture as new XPM text in the constructor: a header with multiplied sizes,
 * the palette lines unchanged, then each row widened and repeated. The text is assembled in a
 * local vector and stored only at the end, so an early return leaves Data() null.
 */
#include "framework/fltk/xpm_enlarge.h"

#include <cstdio>
#include <cstring>

namespace fw::fltk {

EnlargedXpm::EnlargedXpm(Xpm source, int factor) {
  if (source == nullptr || source[0] == nullptr || factor < 1) return;
  int width = 0, height = 0, colours = 0, perPixel = 0;
  if (std::sscanf(source[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 || width <= 0 ||
      height <= 0 || width > 4096 || height > 4096 || colours <= 0 || perPixel < 1)
    return;
  std::vector<std::string> text;
  text.reserve(1 + colours + static_cast<std::size_t>(height) * factor);
  text.push_back(std::to_string(width * factor) + ' ' + std::to_string(height * factor) + ' ' +
                 std::to_string(colours) + ' ' + std::to_string(perPixel));
  for (int i = 0; i < colours; ++i) {
    if (source[1 + i] == nullptr) return;
    text.emplace_back(source[1 + i]);
  }
  const std::size_t rowChars = static_cast<std::size_t>(width) * perPixel;
  for (int y = 0; y < height; ++y) {
    const char* row = source[1 + colours + y];
    if (row == nullptr || std::strlen(row) < rowChars) return;
    std::string wide;
    wide.reserve(rowChars * factor);
    // Repeats a pixel's whole key, not single characters: with factor 2 and two characters per
    // pixel, "abcd" becomes "ababcdcd".
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < factor; ++k) wide.append(row + static_cast<std::size_t>(x) * perPixel, perPixel);
    for (int k = 1; k < factor; ++k) text.push_back(wide);
    text.push_back(std::move(wide));
  }
  text_ = std::move(text);
  lines_.reserve(text_.size());
  // The pointers are taken only once text_ is final, because changing its strings later could
  // leave them dangling.
  for (const std::string& line : text_) lines_.push_back(line.c_str());
}

}  // namespace fw::fltk
