/*
 * Builds XPM pictures as text rows in memory and paints a form by invalidating it, then flushing
 * the host.
 */
#include "tests/framework/test_support.h"

namespace fwtest {

TestPicture::TestPicture(int width, int height, const char* rgb, int margin) {
  lines_.push_back(std::to_string(width) + " " + std::to_string(height) + " 2 1");
  lines_.push_back(". c None");
  lines_.push_back(std::string("X c ") + rgb);
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      // At width 32 and margin 8, columns 8 to 23 are opaque.
      const bool edge = x < margin || y < margin || x >= width - margin || y >= height - margin;
      row += edge ? '.' : 'X';
    }
    lines_.push_back(row);
  }
  // Pointers are taken last, since growing lines_ could move its strings and leave earlier
  // pointers dangling.
  for (const std::string& line : lines_) pointers_.push_back(line.c_str());
}

void HeadlessTest::Show(fw::Form& form) {
  form.Invalidate({0, 0, form.ClientWidth(), form.ClientHeight()});
  host.PaintPending();
}

}  // namespace fwtest
