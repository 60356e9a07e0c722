#pragma once

// The main window's pictures, compiled in as XPM data for Fl_Pixmap. In XPM the colour None is
// transparent, which gives the 32 x 32 pictures their mask; the computers are opaque.

#include <span>

namespace res {

using Xpm = const char* const*;

// The rotating beacon: [0] is frame 1 (dark), [8] is frame 9.
extern const Xpm kBeaconFrames[9];
extern const Xpm kCar;

// 48 x 48 on the window's grey; the transmit pictures are the receive pictures mirrored.
extern const Xpm kComputerReceive, kComputerReceiveLit, kComputerTransmit, kComputerTransmitLit;

// The left settings button: a double arrow pointing right, plain, raised and pressed.
extern const Xpm kLeftSettingsButton, kLeftSettingsButtonHover, kLeftSettingsButtonPressed;
// The right settings button: the arrow points left; the frames are lit the same way.
extern const Xpm kRightSettingsButton, kRightSettingsButtonHover, kRightSettingsButtonPressed;

// 36 x 18: the normal and the disabled red cross on olive, where olive counts as transparent
// (the colour of the bottom-left pixel).
extern const Xpm kCancelGlyph;
// 18 x 18: the normal cross alone with a real transparent background, for drawing it directly.
extern const Xpm kCancelGlyphNormal;

// 32 x 32, the window's and the application's icon.
extern const Xpm kWindowIcon;
// The same with its real number of lines, for readers that must not trust the header.
extern const std::span<const char* const> kWindowIconLines;

}  // namespace res
