/*
 * Plain value types for positions, colours and fonts, which are copied freely and compared by
 * value. Rectangles are the common currency of hit tests, clipping and damage, and an empty one
 * stands for no area.
 */
#pragma once
// Small value types shared by every element: rectangles, colours and fonts.
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace fw {

// Right and Bottom lie just outside: left 10 and width 5 give Right() 15, and Contains accepts 10
// to 14.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;

  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(int x, int y) const { return x >= left && x < Right() && y >= top && y < Bottom(); }
  Rect Offset(int dx, int dy) const { return {left + dx, top + dy, width, height}; }
  // Too large an inset gives a negative size, which Empty() reports: width 5 inset by 3 is -1.
  Rect Inset(int d) const { return {left + d, top + d, width - 2 * d, height - 2 * d}; }
  // Rectangles that only touch give the all-zero Rect, not a zero-width one in place.
  Rect Intersect(const Rect& o) const {
    int l = std::max(left, o.left), t = std::max(top, o.top);
    int r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
    return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{};
  }
  // The bounding box of both. Empty operands are skipped, so damage can be gathered starting from
  // Rect{} without pulling in the origin.
  Rect Union(const Rect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    int l = std::min(left, o.left), t = std::min(top, o.top);
    return {l, t, std::max(Right(), o.Right()) - l, std::max(Bottom(), o.Bottom()) - t};
  }
  bool operator==(const Rect&) const = default;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Color&) const = default;
};

inline constexpr Color clBlack{0, 0, 0};
inline constexpr Color clWhite{255, 255, 255};
inline constexpr Color clGray{128, 128, 128};
inline constexpr Color clSilver{192, 192, 192};
inline constexpr Color clLime{0, 255, 0};
inline constexpr Color clTeal{0, 128, 128};
inline constexpr Color clBtnFace{192, 192, 192};
inline constexpr Color clBtnHighlight{255, 255, 255};
inline constexpr Color clBtnShadow{128, 128, 128};
inline constexpr Color clDkShadow{0, 0, 0};

struct Font {
  const char* family = "MS Sans Serif";
  int pixelHeight = 11;
  bool bold = false;
  Color color = clBlack;
  bool operator==(const Font& o) const {
    // Families are compared by their text, so neither pointer may be null.
    return std::strcmp(family, o.family) == 0 && pixelHeight == o.pixelHeight && bold == o.bold &&
           color == o.color;
  }
};

enum class Alignment { Left, Center };

}  // namespace fw
