#pragma once
// The window's scale factor on a dense screen: the element model keeps its pixels, and the
// host shows each of them as a square of scale x scale screen pixels. The factor is a whole
// number, so pictures stay crisp.
#include <optional>
#include <string>
#include <string_view>

#include "framework/host.h"

namespace fw::fltk {

// Larger factors are taken for typing errors: no screen has room for them.
inline constexpr int kMaxScale = 8;

// What the desktop says, each absent when it says nothing.
struct ScaleSettings {
  std::optional<std::string_view> quorvaneScale;  // QUORVANE_SCALE, the user's own choice
  std::optional<std::string_view> resources;      // the root window's RESOURCE_MANAGER text
  std::optional<std::string_view> gdkScale;       // GDK_SCALE
};

struct ScaleChoice {
  int scale = 1;
  // One line for standard error when the user's own setting was not understood.
  std::string warning;
};

// QUORVANE_SCALE wins; otherwise Xft.dpi from the resources (144 dpi and more: 2, 240 and
// more: 3); otherwise GDK_SCALE. A setting that cannot be read gives 1.
ScaleChoice ChooseScale(const ScaleSettings& settings);

// The value of Xft.dpi in resource-manager text, when there is one that reads as a number.
// Nullopt: no such resource; a value of 0 stands for one that does not read.
std::optional<double> XftDpi(std::string_view resources);

// The largest factor up to `wanted` at which a client of the given size, in its frame,
// fits on the screen (in screen pixels); at least 1.
int FittingScale(int wanted, int clientWidth, int clientHeight, const FrameExtents& frame, int screenWidth,
                 int screenHeight);

// The desktop's settings of this process and display (the display must be open); the
// warning, if any, has been printed.
int DesktopScale();

}  // namespace fw::fltk
