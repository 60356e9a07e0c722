#pragma once
// A picture in XPM form as FLTK is given it: FLTK reads every colour through XParseColor,
// which asks the X server about any name it cannot read itself, and the transparent colour
// "None" is such a name. Each picture made then waited for the server's answer (and the
// first one for two more, Xlib's colour management setting itself up), just to learn that
// "None" is no colour. Written "#None", the colour is refused inside Xlib, and FLTK makes the
// same transparent pixels of it.
#include <string>
#include <vector>

#include "framework/canvas.h"

namespace fw::fltk {

class LocalTransparencyXpm {
 public:
  // Data() is null when the source has no "None" colour (or its header cannot be read):
  // the source is then given to FLTK as it is.
  explicit LocalTransparencyXpm(Xpm source);
  LocalTransparencyXpm(const LocalTransparencyXpm&) = delete;
  LocalTransparencyXpm& operator=(const LocalTransparencyXpm&) = delete;

  // The picture with "None" written "#None"; it lives as long as this object, and its rows
  // are the source's own.
  Xpm Data() const { return lines_.empty() ? nullptr : lines_.data(); }

 private:
  std::vector<std::string> colours_;
  std::vector<const char*> lines_;
};

}  // namespace fw::fltk
