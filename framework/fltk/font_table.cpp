/*
 * Gives each family and weight an FLTK font number and uses it to select fonts and measure text.
 * Slot assigns the numbers and asks FaceFor for the face to register; both keep their answers for
 * the life of the process, so fontconfig is asked about the designed family once per spelling.
 * Select opens the display before it sets the font, and TextWidth goes through Select, then
 * measures the text converted to UTF-8.
 */
#include "framework/fltk/font_table.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <fontconfig/fontconfig.h>

#include <strings.h>
#include <cmath>
#include <deque>

#include "framework/fltk/display.h"
#include "framework/fltk/font_config.h"

namespace fw::fltk {

namespace {

constexpr const char* kDesignedFamily = "MS Sans Serif";
constexpr const char* kPinnedFace = "Liberation Sans";
constexpr const char* kFallbackFace = "Sans";

// Fl::set_font keeps the name's pointer, so the names live as long as the process.
const char* KeepName(std::string name) {
  // A deque never moves its elements when it grows at the end, so pointers handed out earlier stay
  // valid; a vector could move short names stored inside the strings.
  static std::deque<std::string> names;
  names.push_back(std::move(name));
  return names.back().c_str();
}

bool FontconfigHasFamily(const char* family) {
  // This has to come before FcInit, which would otherwise load fontconfig's normal configuration.
  InitFontconfig();
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

FontTable& FontTable::Instance() {
  static FontTable table;
  return table;
}

const std::string& FontTable::FaceFor(const char* family) {
  auto it = faces_.find(family);
  if (it != faces_.end()) return it->second;
  std::string face = family;
  // The comparison ignores case but the cache key does not, so another spelling gets an entry of
  // its own with the same face.
  if (strcasecmp(family, kDesignedFamily) == 0)
    face = FontconfigHasFamily(kPinnedFace) ? kPinnedFace : kFallbackFace;
  return faces_.emplace(family, face).first->second;
}

int FontTable::Slot(const char* family, bool bold) {
  auto key = std::make_pair(std::string(family), bold);
  auto it = slots_.find(key);
  if (it != slots_.end()) return it->second;
  if (nextSlot_ < 0) nextSlot_ = FL_FREE_FONT;
  const int slot = nextSlot_++;
  // FLTK's Xft names carry the style in their first character: ' ' regular, 'B' bold.
  Fl::set_font(slot, KeepName((bold ? "B" : " ") + FaceFor(family)));
  slots_.emplace(std::move(key), slot);
  return slot;
}

void FontTable::Select(const Font& font) {
  OpenDisplay();
  // Sizes are pixel heights: FLTK hands them to Xft as the pixel size.
  fl_font(Slot(font.family, font.bold), font.pixelHeight);
}

int FontTable::TextWidth(const Font& font, std::string_view text) {
  if (text.empty()) return 0;
  Select(font);
  const std::string utf8 = AnsiToUtf8(text);
  // FLTK's width is fractional and its length argument counts bytes, not characters; the result is
  // rounded to the nearest pixel.
  return static_cast<int>(std::lround(fl_width(utf8.data(), static_cast<int>(utf8.size()))));
}

std::string AnsiToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      // Codes from 0x80 up take two bytes: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace fw::fltk
