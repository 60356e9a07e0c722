#include "framework/fltk/popup_menu.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/fltk/font_table.h"
#include "framework/menu.h"

namespace fw::fltk {

namespace {

constexpr int kMenuFontSize = 11;

// Menu labels keep '&' as the access key, as FLTK draws and handles it; '@' would start
// one of FLTK's symbols and is doubled to stand for itself.
std::string MenuLabel(const std::string& caption) {
  std::string out;
  for (char c : AnsiToUtf8(caption)) {
    out.push_back(c);
    if (c == '@') out.push_back('@');
  }
  return out;
}

}  // namespace

int ShowPopupMenu(Fl_Window& window, PopupMenu& menu, int x, int y, int scale) {
  const auto& source = menu.Items();
  std::vector<std::string> labels;
  labels.reserve(source.size());  // the items point into these strings
  std::vector<Fl_Menu_Item> items;
  const int font = FontTable::Instance().Slot("MS Sans Serif", false);
  for (std::size_t i = 0; i < source.size(); ++i) {
    const MenuItem& item = *source[i];
    if (item.IsSeparator()) {
      // FLTK draws a separator as a line under the item before it.
      if (!items.empty()) items.back().flags |= FL_MENU_DIVIDER;
      continue;
    }
    labels.push_back(MenuLabel(item.Caption()));
    Fl_Menu_Item m{};
    m.text = labels.back().c_str();
    m.flags = item.Checked() ? FL_MENU_TOGGLE | FL_MENU_VALUE : 0;
    m.user_data_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(i));
    m.labelfont_ = static_cast<Fl_Font>(font);
    m.labelsize_ = static_cast<Fl_Fontsize>(kMenuFontSize * scale);
    items.push_back(m);
  }
  if (items.empty() || !fl_xid(&window)) return -1;
  items.push_back(Fl_Menu_Item{});

  // FLTK places a menu without a button relative to the window of the current event; the
  // window's own origin on the screen puts the corner exactly at x, y in any context.
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(fl_display, fl_xid(&window), RootWindow(fl_display, fl_screen), 0, 0, &rootX, &rootY,
                        &child);
  const int eventOriginX = Fl::event_x_root() - Fl::event_x();
  const int eventOriginY = Fl::event_y_root() - Fl::event_y();
  // FLTK sizes the check boxes of menu items by its normal font size, not by the items'.
  const Fl_Fontsize normalSize = FL_NORMAL_SIZE;
  FL_NORMAL_SIZE = normalSize * scale;
  const Fl_Menu_Item* picked =
      items.front().popup(rootX + x - eventOriginX, rootY + y - eventOriginY, nullptr, nullptr, nullptr);
  FL_NORMAL_SIZE = normalSize;
  if (!picked || !picked->text) return -1;
  return static_cast<int>(reinterpret_cast<std::intptr_t>(picked->user_data_));
}

}  // namespace fw::fltk
