/*
 * Builds a pop-up menu from items that enter themselves: constructing a MenuItem appends its
 * address to the given PopupMenu, so construction order is menu order. The menu keeps plain
 * pointers and owns none of them, so an item must live as long as the menu is used.
 */
#pragma once
// A pop-up menu and its items. Captions use '&' for the access key; "-" is a separator.
#include <functional>
#include <string>
#include <vector>

namespace fw {

class PopupMenu;

class MenuItem {
 public:
  MenuItem(PopupMenu& menu, std::string name, std::string caption);
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  bool IsSeparator() const { return caption_ == "-"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked) { checked_ = checked; }

  std::function<void()> OnClick;

 private:
  std::string name_;
  std::string caption_;
  bool checked_ = false;
};

class PopupMenu {
 public:
  explicit PopupMenu(std::string name) : name_(std::move(name)) {}
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  const std::string& Name() const { return name_; }
  const std::vector<MenuItem*>& Items() const { return items_; }

 private:
  friend class MenuItem;
  std::string name_;
  std::vector<MenuItem*> items_;
};

// Defined down here because it reaches into items_, which needs the complete PopupMenu type.
inline MenuItem::MenuItem(PopupMenu& menu, std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)) {
  menu.items_.push_back(this);
}

}  // namespace fw
