/*
 * Works out a whole scale factor from the user's and the desktop's settings. DesktopScale gathers
 * the texts from the environment and the X root window, ChooseScale ranks them and parses the one
 * that applies, and DesktopScale prints the warning that may result. The settings are string
 * views, so the texts behind them must live until ChooseScale returns. FittingScale stands apart
 * and lowers a wanted factor until window and frame fit the screen.
 */
#include "framework/fltk/scale.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace fw::fltk {

namespace {

// A dpi above what the largest factor stands for is not a screen but a typing error.
constexpr double kMaxDpi = 96.0 * kMaxScale;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A whole factor from 1 to kMaxScale, written as digits alone.
std::optional<int> ParseFactor(std::string_view text) {
  text = Trim(text);
  int value = 0;
  // from_chars stops at the first character it cannot use, so the end check refuses "2x" and
  // "1.5". A leading plus is refused too, while "-2" parses and falls to the range check.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kMaxScale) return std::nullopt;
  return value;
}

int ScaleForDpi(double dpi) {
  if (dpi >= 240) return 3;
  if (dpi >= 144) return 2;
  return 1;
}

// An empty variable counts as unset. The view points into the environment itself, so it holds only
// while the variable is left unchanged.
std::optional<std::string_view> Env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

std::optional<double> XftDpi(std::string_view resources) {
  std::optional<double> found;
  while (!resources.empty()) {
    const std::size_t eol = resources.find('\n');
    std::string_view line = resources.substr(0, eol);
    resources = eol == std::string_view::npos ? std::string_view() : resources.substr(eol + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") continue;
    // The last definition is the one in force, as for the resource manager itself.
    const std::string_view value = Trim(line.substr(colon + 1));
    double dpi = 0;
    // The fixed format takes no exponent: "1e2" stops at the e and counts as unreadable.
    const auto [end, error] =
        std::from_chars(value.data(), value.data() + value.size(), dpi, std::chars_format::fixed);
    const bool readable = !value.empty() && error == std::errc() && end == value.data() + value.size() &&
                          dpi > 0 && dpi <= kMaxDpi;
    // An unreadable later line replaces an earlier good value with 0 instead of being skipped.
    found = readable ? dpi : 0.0;
  }
  return found;
}

ScaleChoice ChooseScale(const ScaleSettings& settings) {
  ScaleChoice choice;
  // Set to nothing, as `QUORVANE_SCALE= quorvane` does, it says nothing.
  if (settings.quorvaneScale && !Trim(*settings.quorvaneScale).empty()) {
    if (const auto factor = ParseFactor(*settings.quorvaneScale)) {
      choice.scale = *factor;
    } else {
      std::string shown(settings.quorvaneScale->substr(0, 40));
      for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
      choice.warning = "quorvane: QUORVANE_SCALE=\"" + shown + "\" is not a whole number from 1 to " +
                       std::to_string(kMaxScale) + "; the window is shown unscaled";
    }
    // Returns even after a misread setting, with scale still 1, so the desktop's values do not
    // step in for what the user tried to set.
    return choice;
  }
  if (settings.resources) {
    // Any Xft.dpi line settles the matter: with 96 there, GDK_SCALE=2 is ignored and the factor is
    // 1.
    if (const auto dpi = XftDpi(*settings.resources)) {
      choice.scale = ScaleForDpi(*dpi);  // 0, unreadable, gives 1
      return choice;
    }
  }
  if (settings.gdkScale) choice.scale = ParseFactor(*settings.gdkScale).value_or(1);
  return choice;
}

int FittingScale(int wanted, int clientWidth, int clientHeight, const FrameExtents& frame, int screenWidth,
                 int screenHeight) {
  // The frame is added unscaled. With wanted 3, a client of 400 x 300, a frame adding 10 across
  // and 30 down, and a screen of 1280 x 800, factor 3 needs 930 rows and fails, while 2 needs 630
  // and is returned. Factor 1 is returned without a check.
  for (int s = wanted; s > 1; --s)
    if (clientWidth * s + frame.left + frame.right <= screenWidth &&
        clientHeight * s + frame.top + frame.bottom <= screenHeight)
      return s;
  return 1;
}

int DesktopScale() {
  ScaleSettings settings;
  settings.quorvaneScale = Env("QUORVANE_SCALE");
  settings.gdkScale = Env("GDK_SCALE");
  // The X resources as xrdb left them on the root window of the first screen.
  std::string resources;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (fl_display &&
      XGetWindowProperty(fl_display, RootWindow(fl_display, 0), XA_RESOURCE_MANAGER, 0, 1 << 16, False,
                         XA_STRING, &type, &format, &count, &after, &data) == Success &&
      data && type == XA_STRING && format == 8)
    resources.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  // From here on resources must stay unchanged, since settings only views it.
  if (type == XA_STRING) settings.resources = resources;
  const ScaleChoice choice = ChooseScale(settings);
  if (!choice.warning.empty()) std::fprintf(stderr, "%s\n", choice.warning.c_str());
  return choice.scale;
}

}  // namespace fw::fltk
