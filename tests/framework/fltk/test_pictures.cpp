/*
 * Makes the small XPM pictures used by the tests in code, from a size, a list of colour lines and
 * a function giving the colour code at each pixel. Each picture is a function-local static, built
 * at the first call, so later calls return the same pointers.
 */
#include "tests/framework/fltk/test_pictures.h"

#include <functional>
#include <string>
#include <vector>

namespace fltk_test {

namespace {

// An XPM with one-character colour codes; the strings and the pointer table live for the
// whole run, so the pointer identifies the picture as the program's static data would.
class XpmData {
 public:
  XpmData(int w, int h, const std::vector<std::string>& colours, const std::function<char(int, int)>& pixel) {
    // The XPM header: width, height, number of colours and characters per pixel, here "32 32 2 1"
    // for the red picture.
    lines_.push_back(std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(colours.size()) +
                     " 1");
    for (const std::string& c : colours) lines_.push_back(c);
    for (int y = 0; y < h; ++y) {
      std::string row;
      for (int x = 0; x < w; ++x) row.push_back(pixel(x, y));
      lines_.push_back(row);
    }
    // Pointers are taken only once lines_ is complete: a later push_back could move the strings
    // and leave the pointers dangling.
    for (const std::string& l : lines_) pointers_.push_back(l.c_str());
  }
  fw::Xpm Get() const { return pointers_.data(); }
  fw::fltk::XpmLines Lines() const { return pointers_; }

 private:
  std::vector<std::string> lines_;
  std::vector<const char*> pointers_;
};

}  // namespace

fw::Xpm RedWithClearCorner() {
  static const XpmData data(32, 32, {". c None", "r c #FF0000"},
                            [](int x, int y) { return x < 4 && y < 4 ? '.' : 'r'; });
  return data.Get();
}

fw::Xpm SolidBlue() {
  static const XpmData data(32, 32, {"b c #0000FF"}, [](int, int) { return 'b'; });
  return data.Get();
}

fw::Xpm SolidGreen() {
  static const XpmData data(32, 32, {"g c #00FF00"}, [](int, int) { return 'g'; });
  return data.Get();
}

fw::Xpm Glyph() {
  // Only the diagonal is coloured, 18 pixels of 324.
  static const XpmData data(18, 18, {". c None", "k c #800000"},
                            [](int x, int y) { return x == y ? 'k' : '.'; });
  return data.Get();
}

fw::fltk::XpmLines Icon() {
  // A clear border one pixel wide leaves a yellow square of 30 x 30.
  static const XpmData data(32, 32, {". c None", "y c #FFFF00"},
                            [](int x, int y) { return x == 0 || y == 0 || x == 31 || y == 31 ? '.' : 'y'; });
  return data.Lines();
}

}  // namespace fltk_test
