/*
 * Turns the text lines of an XPM picture into A, R, G, B bytes. The header gives the sizes, the
 * lines after it fill a map from pixel characters to colour, and the rows are then looked up in
 * that map pixel by pixel. Whatever does not fit ends the conversion with an empty pixmap, so a
 * caller gets a full picture or none.
 */
#include "platform/tray/argb_pixmap.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace platform {

namespace {

using Argb = std::array<std::uint8_t, 4>;

// Bounds that keep a damaged header from asking for absurd amounts of memory.
constexpr int kMaxSide = 1024;
// Together with kMaxSide this limits the checked part of a row to 4096 characters.
constexpr int kMaxCharsPerPixel = 4;

// Both characters are checked first because std::stoi would accept a sign or a leading space and
// throws when it finds no digit.
std::optional<std::uint8_t> HexByte(const char* two) {
  if (!std::isxdigit(static_cast<unsigned char>(two[0])) ||
      !std::isxdigit(static_cast<unsigned char>(two[1]))) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(std::stoi(std::string(two, 2), nullptr, 16));
}

// Reads a colour value: #RRGGBB or None (either case).
std::optional<Argb> ParseColour(const std::string& value) {
  std::string lower;
  for (char c : value) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "none") return Argb{0, 0, 0, 0};
  // The exact length makes the fixed offsets below valid: "#FF8000" is read at 1, 3 and 5 and
  // gives FF, FF, 80, 00.
  if (value.size() != 7 || value[0] != '#') return std::nullopt;
  auto r = HexByte(&value[1]);
  auto g = HexByte(&value[3]);
  auto b = HexByte(&value[5]);
  if (!r || !g || !b) return std::nullopt;
  return Argb{0xFF, *r, *g, *b};
}

// A palette line is the pixel's characters, then pairs of key and value; only the colour
// visual ("c") matters here.
std::optional<Argb> ParsePaletteLine(const char* line, int chars_per_pixel) {
  // The pixel's characters are skipped by count, since a space may be one of them; the caller has
  // checked that the line is long enough.
  std::istringstream words(line + chars_per_pixel);
  std::string key;
  std::string value;
  while (words >> key >> value) {
    if (key == "c") return ParseColour(value);
  }
  return std::nullopt;
}

}  // namespace

ArgbPixmap ArgbPixmapFromXpm(std::span<const char* const> xpm) {
  if (xpm.empty() || xpm[0] == nullptr) return {};
  int width = 0;
  int height = 0;
  int colours = 0;
  int cpp = 0;
  if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &cpp) != 4) return {};
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || colours <= 0 || cpp <= 0 ||
      cpp > kMaxCharsPerPixel) {
    return {};
  }
  // The header's counts are claims; the array has no null line after its last row.
  if (xpm.size() - 1 < static_cast<std::size_t>(colours) ||
      xpm.size() - 1 - static_cast<std::size_t>(colours) < static_cast<std::size_t>(height)) {
    return {};
  }

  std::map<std::string, Argb> palette;
  for (int i = 1; i <= colours; ++i) {
    const char* line = xpm[i];
    if (line == nullptr || std::strlen(line) < static_cast<std::size_t>(cpp)) return {};
    auto colour = ParsePaletteLine(line, cpp);
    if (!colour) return {};
    // A repeated key takes the colour of its last line.
    palette[std::string(line, static_cast<std::size_t>(cpp))] = *colour;
  }

  ArgbPixmap pixmap;
  pixmap.width = width;
  pixmap.height = height;
  pixmap.bytes.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  const std::size_t row_length = static_cast<std::size_t>(width) * static_cast<std::size_t>(cpp);
  for (int y = 0; y < height; ++y) {
    const char* row = xpm[1 + colours + y];
    if (row == nullptr || std::strlen(row) < row_length) return {};
    for (int x = 0; x < width; ++x) {
      auto found =
          palette.find(std::string(row + static_cast<std::size_t>(x) * cpp, static_cast<std::size_t>(cpp)));
      if (found == palette.end()) return {};
      pixmap.bytes.insert(pixmap.bytes.end(), found->second.begin(), found->second.end());
    }
  }
  return pixmap;
}

}  // namespace platform
