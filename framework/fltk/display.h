#pragma once
// Opens the X display for FLTK, once, in the way that is cheapest for a window that takes
// digits and menu keys only. Everything here that needs the display calls this first, so
// FLTK never opens it by itself.

namespace fw::fltk {

void OpenDisplay();

}  // namespace fw::fltk
