#pragma once
// Icon pictures in the form tray hosts read from a StatusNotifierItem's IconPixmap: ARGB32
// pixels, row by row, each pixel's four bytes in network byte order (A, R, G, B).
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

struct ArgbPixmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // width * height * 4

  bool empty() const { return width <= 0 || height <= 0; }
};

// Converts an XPM picture (as compiled into the program) whose palette uses #RRGGBB colours
// and None for transparency. Any other colour form, or a picture whose header, palette or
// rows do not fit together, gives an empty pixmap: a tray host then shows the icon name's
// theme icon instead. Only the array's lines are read, whatever the header claims.
ArgbPixmap ArgbPixmapFromXpm(std::span<const char* const> xpm);

}  // namespace platform
