// Any lines as the window icon's XPM picture: read into whole RGBA pixels or refused.
#include <cstdint>
#include <cstdio>

#include "framework/fltk/xpm_rgba.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/xpm_lines.h"

// Turns the raw bytes into XPM lines and converts them. A refusal ends the run quietly, since only
// accepted pictures carry promises to check.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::XpmLines xpm(data, size);
  const auto picture = fw::fltk::XpmToRgba(xpm.Lines());
  if (picture) {
    FUZZ_CHECK(fw::fltk::XpmLinesFit(xpm.Lines()));
    FUZZ_CHECK(picture->width > 0 && picture->height > 0);
    // The cast comes first, so the product is computed in size_t and not in int.
    FUZZ_CHECK(picture->pixels.size() == static_cast<std::size_t>(picture->width) * picture->height * 4);
    // Starts at 3 to visit just the alpha bytes.
    for (std::size_t i = 3; i < picture->pixels.size(); i += 4)
      FUZZ_CHECK(picture->pixels[i] == 0 || picture->pixels[i] == 255);
    FUZZ_CHECK(xpm.Lines().size() >= 1 + static_cast<std::size_t>(picture->height));
  }
  return 0;
}
