#pragma once
// What the main window needs of the X window manager, spoken through EWMH properties and
// client messages: the frame's size, the designed place on the screen and always-on-top.
// Without a window manager each call does what the bare X server allows.
#include "framework/host.h"

class Fl_Window;

namespace fw::fltk {

bool WindowManagerRunning();

// Asks the window manager which frame it would give a fixed-size window with this client
// size, before the real window exists; zeros without a window manager or without an answer.
FrameExtents RequestFrameExtents(int clientWidth, int clientHeight);

// The frame of a shown window: _NET_FRAME_EXTENTS, else the reparenting frame's geometry.
// False while neither is known.
bool ReadFrameExtents(const Fl_Window& window, FrameExtents& out);

// Maps the window with its outer top-left corner at left, top (given the frame it will get),
// in the always-on-top state when asked. The window manager sees the window only once its
// position and state are complete, so it neither places it itself nor restacks it later.
void ShowAt(Fl_Window& window, int left, int top, const FrameExtents& frame, bool above);

// Whether an X event (as FLTK's system handlers get it) tells that the window manager has
// set or changed the window's frame extents.
bool IsFrameExtentsChange(const void* xevent, const Fl_Window& window);

// Moves a shown window's outer top-left corner to left, top.
void MoveTo(Fl_Window& window, int left, int top, const FrameExtents& frame);

// Switches always-on-top on or off for a shown window.
void SetAbove(const Fl_Window& window, bool above);

}  // namespace fw::fltk
