#pragma once
// The form's pop-up menu as an FLTK menu, opened by the program itself at the release of
// the right button with its top-left corner at the pointer.
namespace fw {
class PopupMenu;
}

class Fl_Window;

namespace fw::fltk {

// Shows the menu with its top-left corner at client position x, y of the window (in screen
// pixels) and waits for a choice; returns the chosen item's index in the menu (separators
// included), or -1. On a scaled window the items' text is scaled with it.
int ShowPopupMenu(Fl_Window& window, PopupMenu& menu, int x, int y, int scale = 1);

}  // namespace fw::fltk
