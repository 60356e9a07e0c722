#pragma once
// Small pictures for the test form, in XPM form like the program's own.
#include "framework/canvas.h"
#include "framework/fltk/xpm_rgba.h"

namespace fltk_test {

// 32 x 32 red with a transparent 4 x 4 corner at its top-left.
fw::Xpm RedWithClearCorner();
fw::Xpm SolidBlue();
fw::Xpm SolidGreen();
// 18 x 18, for a bitmap button.
fw::Xpm Glyph();
// 32 x 32, for the window icon: yellow with a transparent border one pixel wide.
fw::fltk::XpmLines Icon();

}  // namespace fltk_test
