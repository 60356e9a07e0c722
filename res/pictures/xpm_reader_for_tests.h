#pragma once

// Reads the compiled-in XPM data back for the picture tests: one colour name per pixel, so that
// pictures with different colour tables can be compared pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "res/pictures/pictures.h"

namespace res::testing {

inline const std::string kNone = "None";

// The sixteen colours every picture is limited to.
inline const std::set<std::string> kPalette = {
    "#000000", "#800000", "#008000", "#808000", "#000080", "#800080", "#008080", "#808080",
    "#C0C0C0", "#FF0000", "#00FF00", "#FFFF00", "#0000FF", "#FF00FF", "#00FFFF", "#FFFFFF"};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::vector<std::string>> pixels;
  std::set<std::string> colours;

  const std::string& at(int x, int y) const { return pixels[y][x]; }
  bool opaque(int x, int y) const { return at(x, y) != kNone; }
};

// Parses the XPM; returns a description of the first fault found, or "" when it is well formed.
inline std::string Parse(Xpm xpm, Picture& picture) {
  int colour_count = 0, chars_per_pixel = 0;
  if (std::sscanf(xpm[0], "%d %d %d %d", &picture.width, &picture.height, &colour_count, &chars_per_pixel) !=
      4)
    return "bad header";
  if (chars_per_pixel != 1) return "pixel codes must be one character";
  std::map<char, std::string> table;
  for (int i = 1; i <= colour_count; ++i) {
    std::istringstream line(xpm[i]);
    std::string code, key, colour, rest;
    line >> code >> key >> colour >> rest;
    if (code.size() != 1 || key != "c" || !rest.empty()) return std::string("bad colour line: ") + xpm[i];
    if (colour != kNone && !kPalette.count(colour)) return "colour outside the palette: " + colour;
    if (!table.emplace(code[0], colour).second) return "pixel code defined twice: " + code;
  }
  for (int y = 0; y < picture.height; ++y) {
    const std::string row = xpm[1 + colour_count + y];
    if (static_cast<int>(row.size()) != picture.width)
      return "row " + std::to_string(y) + " has the wrong length";
    std::vector<std::string> names;
    for (char code : row) {
      auto found = table.find(code);
      if (found == table.end()) return std::string("undefined pixel code '") + code + "'";
      names.push_back(found->second);
      picture.colours.insert(found->second);
    }
    picture.pixels.push_back(names);
  }
  if (picture.colours.size() - picture.colours.count(kNone) > 16) return "more than 16 colours";
  return "";
}

inline Picture Load(Xpm xpm) {
  Picture picture;
  EXPECT_EQ(Parse(xpm, picture), "");
  return picture;
}

// Whether pixel (x, y) of a is pixel (x, y) of b seen in a mirror.
inline bool MirroredAt(const Picture& a, const Picture& b, int x, int y) {
  return a.at(x, y) == b.at(a.width - 1 - x, y);
}

inline int CountOf(const Picture& p, const std::string& colour, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) count += p.at(x, y) == colour;
  return count;
}

struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "cols " << b.left << "-" << b.right << ", rows " << b.top << "-" << b.bottom;
}

// The bounding box of the opaque pixels within rows y0 to y1.
inline Box OpaqueBox(const Picture& p, int y0, int y1) {
  Box box;
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.opaque(x, y)) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

}  // namespace res::testing
