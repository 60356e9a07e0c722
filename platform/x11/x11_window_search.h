#pragma once
// Finds a top-level window on the X display by the class part of WM_CLASS and by its title,
// both compared without regard to case. It opens a connection of its own for each search
// and closes it afterwards; without a display nothing is found.
#include <string>

#include "platform/window_search.h"

namespace platform {

class X11WindowSearch : public WindowSearch {
 public:
  // An empty name means the display named by $DISPLAY.
  explicit X11WindowSearch(std::string displayName = {}) : displayName_(std::move(displayName)) {}
  bool Exists(const char* className, const char* title) override;

 private:
  std::string displayName_;
};

}  // namespace platform
