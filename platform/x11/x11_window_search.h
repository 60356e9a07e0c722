#pragma once
// Finds a top-level window on the X display by the class part of WM_CLASS and by its title,
// both compared without regard to case. It opens a connection of its own for each search
// and closes it afterwards, or searches on a connection the program keeps open anyway;
// without a display nothing is found.
#include <functional>
#include <string>

#include "platform/window_search.h"

struct _XDisplay;

namespace platform {

class X11WindowSearch : public WindowSearch {
 public:
  // An empty name means the display named by $DISPLAY.
  explicit X11WindowSearch(std::string displayName = {}) : displayName_(std::move(displayName)) {}
  // Searches on the connection `shared` returns (it stays open; null finds nothing): a
  // connection of its own would cost a setup and its round trips at every start.
  explicit X11WindowSearch(std::function<_XDisplay*()> shared) : shared_(std::move(shared)) {}
  bool Exists(const char* className, const char* title) override;

 private:
  std::string displayName_;
  std::function<_XDisplay*()> shared_;
};

}  // namespace platform
