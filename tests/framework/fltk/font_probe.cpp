// Draws the window's fonts through the FontTable on the display named by DISPLAY, into an
// off-screen pixmap, and prints which fontconfig configuration was used, how many fonts it
// knows, the files the faces came from, and every pixel drawn (as hex, one row a line).
//
//   quorvane_font_probe [--face-dir DIR]... [--conf-dir DIR]
//   prints: choice=pinned|system fonts=N
//           face=<family> <size> <bold> <file>   (one line a font)
//           <pixel rows>
#define FL_INTERNALS 1  // for fl_xftfont, the face FLTK draws with
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/fltk/display.h"
#include "framework/fltk/font_config.h"
#include "framework/fltk/font_table.h"

namespace {

// The window's fonts, with the texts it shows and every printable character of its 8-bit set.
struct Sample {
  fw::Font font;
  const char* text;
};

std::string AllCharacters() {
  std::string s;
  for (int c = 0x20; c < 0x7F; ++c) s.push_back(static_cast<char>(c));
  for (int c = 0xA0; c <= 0xFF; ++c) s.push_back(static_cast<char>(c));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> dirs;
  fw::fltk::FontConfigPlaces places = fw::fltk::DefaultFontConfigPlaces();
  bool ownPlaces = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--face-dir") == 0) {
      dirs.push_back(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--conf-dir") == 0) {
      places.confDir = argv[i + 1];
    } else {
      std::fprintf(stderr, "font probe: unknown option %s\n", argv[i]);
      return 2;
    }
    ownPlaces = true;
  }
  if (!dirs.empty()) places.faceDirs = dirs;
  const fw::fltk::FontConfigChoice choice =
      ownPlaces ? fw::fltk::InitFontconfig(places) : fw::fltk::InitFontconfig();
  FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
  std::printf("choice=%s fonts=%d\n",
              choice == fw::fltk::FontConfigChoice::kPinnedFaces ? "pinned" : "system",
              fonts ? fonts->nfont : 0);

  fw::fltk::OpenDisplay();
  const std::string all = AllCharacters();
  const Sample samples[] = {
      {{"MS Sans Serif", 11, false}, "Connected at 115200 bps"},
      {{"MS Sans Serif", 11, true}, "RESTORE"},
      {{"MS Sans Serif", 19, true}, "TX RX 00:00:00 ON LINE OFF LINE"},
  };
  // Each font: its text, then the character set in lines of 48.
  const std::size_t perLine = 48;
  const int lines = 1 + static_cast<int>((all.size() + perLine - 1) / perLine);
  const int width = 640, rowHeight = 26;
  const int height = rowHeight * lines * static_cast<int>(std::size(samples));
  Fl_Offscreen pixmap = fl_create_offscreen(width, height);
  fl_begin_offscreen(pixmap);
  fl_color(FL_WHITE);
  fl_rectf(0, 0, width, height);
  fl_color(FL_BLACK);
  int y = 0;
  auto& table = fw::fltk::FontTable::Instance();
  for (const Sample& s : samples) {
    table.Select(s.font);
    const auto* xft = static_cast<XftFont*>(fl_xftfont);
    FcChar8* file = nullptr;
    if (!xft || FcPatternGetString(xft->pattern, FC_FILE, 0, &file) != FcResultMatch) file = nullptr;
    std::printf("face=%s %d %d %s\n", s.font.family, s.font.pixelHeight, s.font.bold ? 1 : 0,
                file ? reinterpret_cast<const char*>(file) : "?");
    y += rowHeight;
    fl_draw(s.text, 2, y - 6);
    for (std::size_t at = 0; at < all.size(); at += perLine) {
      y += rowHeight;
      fl_draw(fw::fltk::AnsiToUtf8(all.substr(at, perLine)).c_str(), 2, y - 6);
    }
  }
  fl_end_offscreen();
  XImage* image = XGetImage(fl_display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "font probe: cannot read the pixmap back\n");
    return 1;
  }
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) std::printf("%06lx", XGetPixel(image, x, row) & 0xFFFFFF);
    std::printf("\n");
  }
  XDestroyImage(image);
  fl_delete_offscreen(pixmap);
  return 0;
}
