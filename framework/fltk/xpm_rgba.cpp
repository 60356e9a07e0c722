/*
 * Turns XPM lines into rows of four-byte RGBA pixels. ReadHeader checks the header against the
 * number of lines, which bounds the later indexing; XpmToRgba then parses the palette into a table
 * from key characters to colour and looks each pixel up in it. A line or key it cannot resolve
 * makes the whole conversion fail, so no partly filled picture is returned. XpmLinesFit uses the
 * header check alone, so its true does not promise that a conversion succeeds.
 */
#include "framework/fltk/xpm_rgba.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace fw::fltk {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "<key chars><blanks>c<blanks>#RRGGBB" or "... c None": the four RGBA bytes.
bool ParseColour(const char* spec, unsigned char rgba[4]) {
  const char* c = std::strstr(spec, " c ");
  if (c == nullptr) c = std::strstr(spec, "\tc\t");
  if (c == nullptr) return false;
  c += 3;
  while (*c == ' ' || *c == '\t') ++c;
  if (std::strncmp(c, "None", 4) == 0) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    return true;
  }
  if (c[0] != '#') return false;
  for (int i = 0; i < 3; ++i) {
    // One digit at a time: the string may end at either.
    const int hi = Hex(c[1 + 2 * i]);
    if (hi < 0) return false;
    const int lo = Hex(c[2 + 2 * i]);
    if (lo < 0) return false;
    rgba[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  // c[7] is still within the string, as the six digits before it rule out an earlier terminator.
  if (Hex(c[7]) >= 0) return false;  // longer than #RRGGBB
  rgba[3] = 255;
  return true;
}

struct Header {
  int width = 0, height = 0, colours = 0, perPixel = 0;
};

// The header, when the palette and rows it announces fit in the array.
std::optional<Header> ReadHeader(XpmLines picture) {
  Header h;
  // Subtracting step by step, each time after the check before it, avoids both an overflowing sum
  // and an unsigned wrap. A header of "16 16 4 1" needs at least 21 entries: itself, 4 colours and
  // 16 rows.
  if (picture.empty() || picture[0] == nullptr ||
      std::sscanf(picture[0], "%d %d %d %d", &h.width, &h.height, &h.colours, &h.perPixel) != 4 ||
      h.width <= 0 || h.height <= 0 || h.colours <= 0 || h.perPixel < 1 ||
      picture.size() - 1 < static_cast<std::size_t>(h.colours) ||
      picture.size() - 1 - static_cast<std::size_t>(h.colours) < static_cast<std::size_t>(h.height))
    return std::nullopt;
  return h;
}

}  // namespace

bool XpmLinesFit(XpmLines picture) {
  return ReadHeader(picture).has_value();
}

std::optional<RgbaPicture> XpmToRgba(XpmLines picture) {
  const std::optional<Header> header = ReadHeader(picture);
  // The lookup key is built from at most two characters, and the size limit keeps the pixels
  // within 64 MiB.
  if (!header || header->width > 4096 || header->height > 4096 || header->perPixel > 2) return std::nullopt;
  const auto [width, height, colours, perPixel] = *header;
  std::unordered_map<unsigned, unsigned> table;  // key chars -> index into palette
  std::vector<unsigned char> palette(static_cast<std::size_t>(colours) * 4);
  for (int i = 0; i < colours; ++i) {
    const char* line = picture[1 + i];
    if (line == nullptr || std::strlen(line) < static_cast<std::size_t>(perPixel)) return std::nullopt;
    const unsigned key = perPixel == 1
                             ? static_cast<unsigned char>(line[0])
                             : static_cast<unsigned char>(line[0]) << 8 | static_cast<unsigned char>(line[1]);
    // Starts at the key's last character, so that the key itself is not taken for the colour mark:
    // in " c c #FF0000" the two-character key is " c", and a search from the line's start would
    // match too early.
    if (!ParseColour(line + perPixel - 1, &palette[static_cast<std::size_t>(i) * 4])) return std::nullopt;
    // A key defined twice keeps its last colour.
    table[key] = static_cast<unsigned>(i);
  }
  RgbaPicture out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const char* row = picture[1 + colours + y];
    if (row == nullptr || std::strlen(row) < static_cast<std::size_t>(width * perPixel)) return std::nullopt;
    for (int x = 0; x < width; ++x) {
      const char* p = row + x * perPixel;
      const unsigned key = perPixel == 1
                               ? static_cast<unsigned char>(p[0])
                               : static_cast<unsigned char>(p[0]) << 8 | static_cast<unsigned char>(p[1]);
      const auto it = table.find(key);
      if (it == table.end()) return std::nullopt;
      std::memcpy(&out.pixels[(static_cast<std::size_t>(y) * width + x) * 4], &palette[it->second * 4], 4);
    }
  }
  return out;
}

}  // namespace fw::fltk
