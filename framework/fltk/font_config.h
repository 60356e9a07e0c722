#pragma once
// fontconfig's configuration for this program. Every text is drawn with the pinned face
// (Liberation Sans, regular and bold), so loading the system's whole configuration (dozens
// of files of family aliases, and the caches of every font directory) at each start buys
// nothing: it was more than half of the work before the first paint. When both faces are
// found in a known place, fontconfig gets a configuration of its own that knows those two
// files only, with the system's and the user's rendering settings (the conf.d files for
// rendering defaults, rendering options, the user's and local files, and synthesis); Xft
// adds the desktop's settings from the X resources as always. Otherwise, or when the user
// chose a configuration through the environment, fontconfig loads its normal one.
#include <span>
#include <string>

namespace fw::fltk {

enum class FontConfigChoice { kPinnedFaces, kSystem };

struct FontConfigPlaces {
  std::span<const char* const> faceDirs;  // searched in order for both face files
  std::string confDir;                    // the system's conf.d
};

// The places used by default.
FontConfigPlaces DefaultFontConfigPlaces();

// Sets up fontconfig once per process, before its first use; later calls return the first
// choice. The FontTable calls it; tests may call it first with places of their own.
FontConfigChoice InitFontconfig();
FontConfigChoice InitFontconfig(const FontConfigPlaces& places);

}  // namespace fw::fltk
