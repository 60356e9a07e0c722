/*
 * Turns the included XPM arrays into the named pictures that the rest of the program uses. The
 * arrays are static and so private to this source file; other code reaches them only through the
 * constants below. Those are const at namespace scope, which would make them private as well, so
 * the header with their declarations has to be included here.
 */
#include "res/pictures/pictures.h"

// Each file defines one static array named after it, written by make_pictures.py.
#include "res/pictures/beacon_1.xpm"
#include "res/pictures/beacon_2.xpm"
#include "res/pictures/beacon_3.xpm"
#include "res/pictures/beacon_4.xpm"
#include "res/pictures/beacon_5.xpm"
#include "res/pictures/beacon_6.xpm"
#include "res/pictures/beacon_7.xpm"
#include "res/pictures/beacon_8.xpm"
#include "res/pictures/beacon_9.xpm"
#include "res/pictures/cancel_glyph.xpm"
#include "res/pictures/cancel_glyph_normal.xpm"
#include "res/pictures/car.xpm"
#include "res/pictures/computer_rx.xpm"
#include "res/pictures/computer_rx_lit.xpm"
#include "res/pictures/computer_tx.xpm"
#include "res/pictures/computer_tx_lit.xpm"
#include "res/pictures/icon.xpm"
#include "res/pictures/left_settings_button.xpm"
#include "res/pictures/left_settings_button_hover.xpm"
#include "res/pictures/left_settings_button_pressed.xpm"
#include "res/pictures/right_settings_button.xpm"
#include "res/pictures/right_settings_button_hover.xpm"
#include "res/pictures/right_settings_button_pressed.xpm"

namespace res {

// The order is the frame number: index n holds frame n + 1, and the beacon tests index it that
// way.
const Xpm kBeaconFrames[9] = {beacon_1_xpm, beacon_2_xpm, beacon_3_xpm, beacon_4_xpm, beacon_5_xpm,
                              beacon_6_xpm, beacon_7_xpm, beacon_8_xpm, beacon_9_xpm};
const Xpm kCar = car_xpm;

const Xpm kComputerReceive = computer_rx_xpm;
const Xpm kComputerReceiveLit = computer_rx_lit_xpm;
const Xpm kComputerTransmit = computer_tx_xpm;
const Xpm kComputerTransmitLit = computer_tx_lit_xpm;

const Xpm kLeftSettingsButton = left_settings_button_xpm;
const Xpm kLeftSettingsButtonHover = left_settings_button_hover_xpm;
const Xpm kLeftSettingsButtonPressed = left_settings_button_pressed_xpm;
const Xpm kRightSettingsButton = right_settings_button_xpm;
const Xpm kRightSettingsButtonHover = right_settings_button_hover_xpm;
const Xpm kRightSettingsButtonPressed = right_settings_button_pressed_xpm;

const Xpm kCancelGlyph = cancel_glyph_xpm;
const Xpm kCancelGlyphNormal = cancel_glyph_normal_xpm;

const Xpm kWindowIcon = icon_xpm;
// Views the same array as kWindowIcon but also carries its number of lines, which the span takes
// from the array's bound.
const std::span<const char* const> kWindowIconLines = icon_xpm;

}  // namespace res
