#pragma once
// Opens the X display for FLTK, once, in the way that is cheapest for a window that takes
// digits and menu keys only. Everything here that needs the display calls this first, so
// FLTK never opens it by itself.

#include <string>

namespace fw::fltk {

void OpenDisplay();

// A directory for Xlib's locale search path (XLOCALEDIR) that resolves the C locale at the
// first line of each file: a locale.alias naming C, and a locale.dir pointing at the C data
// file under systemDir. Made in parent; path() is empty when it could not be made (or parent
// or systemDir is null). Removed with the object, or by Remove().
class CLocaleDataDir {
 public:
  CLocaleDataDir(const char* parent, const char* systemDir);
  ~CLocaleDataDir();
  CLocaleDataDir(const CLocaleDataDir&) = delete;
  CLocaleDataDir& operator=(const CLocaleDataDir&) = delete;

  const std::string& path() const { return path_; }
  void Remove();

 private:
  std::string path_;
};

}  // namespace fw::fltk
