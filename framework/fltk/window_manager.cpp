#include "framework/fltk/window_manager.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <vector>

#include "framework/fltk/display.h"

namespace fw::fltk {

namespace {

Atom Intern(const char* name) {
  return XInternAtom(fl_display, name, False);
}

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

// Window ids read from properties may name windows that are gone; their errors are
// expected and must not reach FLTK's handler, which would print them.
class ErrorTrap {
 public:
  ErrorTrap() {
    XSync(fl_display, False);
    previous_ = XSetErrorHandler(IgnoreErrors);
  }
  ~ErrorTrap() {
    XSync(fl_display, False);
    XSetErrorHandler(previous_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

std::vector<unsigned long> ReadLongs(Window w, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(fl_display, w, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      data && actualType == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);  // format 32 comes as longs
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}

bool ExtentsFromProperty(Window w, FrameExtents& out) {
  const auto v = ReadLongs(w, Intern("_NET_FRAME_EXTENTS"), XA_CARDINAL);
  if (v.size() < 4) return false;
  out = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])};
  return true;
}

bool Supported(const char* name) {
  const Atom wanted = Intern(name);
  for (unsigned long a : ReadLongs(RootWindow(fl_display, fl_screen), Intern("_NET_SUPPORTED"), XA_ATOM))
    if (a == wanted) return true;
  return false;
}

void SendStateMessage(Window w, bool add, Atom state) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = Intern("_NET_WM_STATE");
  e.xclient.format = 32;
  e.xclient.data.l[0] = add ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
  e.xclient.data.l[1] = static_cast<long>(state);
  e.xclient.data.l[2] = 0;
  e.xclient.data.l[3] = 1;  // the request comes from an ordinary application
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void WriteState(Window w, bool above) {
  const Atom stateAtom = Intern("_NET_WM_STATE"), aboveAtom = Intern("_NET_WM_STATE_ABOVE");
  std::vector<unsigned long> states;
  for (unsigned long a : ReadLongs(w, stateAtom, XA_ATOM))
    if (a != aboveAtom) states.push_back(a);
  if (above) states.push_back(aboveAtom);
  XChangeProperty(fl_display, w, stateAtom, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

}  // namespace

bool WindowManagerRunning() {
  OpenDisplay();
  const Atom check = Intern("_NET_SUPPORTING_WM_CHECK");
  const auto fromRoot = ReadLongs(RootWindow(fl_display, fl_screen), check, XA_WINDOW);
  if (fromRoot.empty()) return false;
  // A window manager that died leaves its property behind: the check window must name itself.
  ErrorTrap trap;
  const auto fromChild = ReadLongs(fromRoot[0], check, XA_WINDOW);
  return !fromChild.empty() && fromChild[0] == fromRoot[0];
}

FrameExtents RequestFrameExtents(int clientWidth, int clientHeight) {
  if (!WindowManagerRunning() || !Supported("_NET_REQUEST_FRAME_EXTENTS")) return {};
  Display* d = fl_display;
  const Window root = RootWindow(d, fl_screen);
  const Window probe = XCreateSimpleWindow(d, root, 0, 0, clientWidth, clientHeight, 0, 0, 0);
  XSelectInput(d, probe, PropertyChangeMask);
  // The frame depends on what the window allows, so the probe carries the main window's
  // hints: a fixed size, and no resizing or maximising in the Motif functions.
  XSizeHints* size = XAllocSizeHints();
  size->flags = PMinSize | PMaxSize;
  size->min_width = size->max_width = clientWidth;
  size->min_height = size->max_height = clientHeight;
  XSetWMNormalHints(d, probe, size);
  XFree(size);
  const long motif[5] = {1, 1 | 2 | 16, 1, 0, 0};
  const Atom motifAtom = Intern("_MOTIF_WM_HINTS");
  XChangeProperty(d, probe, motifAtom, motifAtom, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = probe;
  e.xclient.message_type = Intern("_NET_REQUEST_FRAME_EXTENTS");
  e.xclient.format = 32;
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);

  FrameExtents out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  while (!ExtentsFromProperty(probe, out)) {
    XEvent ev;
    while (XCheckTypedWindowEvent(d, probe, PropertyNotify, &ev)) {
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
  XDestroyWindow(d, probe);
  XSync(d, False);
  XEvent ev;
  while (XCheckWindowEvent(d, probe, PropertyChangeMask, &ev)) {
  }
  return out;
}

bool ReadFrameExtents(const Fl_Window& window, FrameExtents& out) {
  const Window xid = fl_xid(&window);
  if (!xid) return false;
  if (ExtentsFromProperty(xid, out)) return true;
  // A window manager without EWMH still reparents: the frame is the top-level ancestor.
  Display* d = fl_display;
  Window frame = xid, root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  while (XQueryTree(d, frame, &root, &parent, &children, &n)) {
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    frame = parent;
  }
  if (frame == xid) {
    out = {};
    return WindowManagerRunning() ? false : true;
  }
  Window ignored;
  int fx, fy, cx, cy;
  unsigned int fw, fh, border, depth;
  XGetGeometry(d, frame, &ignored, &fx, &fy, &fw, &fh, &border, &depth);
  XTranslateCoordinates(d, xid, root, 0, 0, &cx, &cy, &ignored);
  out.left = cx - fx;
  out.top = cy - fy;
  out.right = static_cast<int>(fw) - window.w() - out.left;
  out.bottom = static_cast<int>(fh) - window.h() - out.top;
  return true;
}

void ShowAt(Fl_Window& window, int left, int top, const FrameExtents& frame, bool above) {
  OpenDisplay();
  Display* d = fl_display;
  const int x = left + frame.left, y = top + frame.top;
  // A position set before showing makes FLTK send it as the user's (USPosition) with
  // static gravity: the window manager keeps the client where it is asked to be and puts
  // the frame around it.
  window.position(x, y);
  // FLTK maps the window inside show(). Holding the server until the state is complete
  // means the window manager first looks at the window when everything is in place.
  XGrabServer(d);
  window.show();
  const Window xid = fl_xid(&window);
  // FLTK keeps a decorated window at least 20 pixels below the screen's top; the designed
  // place wins.
  XMoveWindow(d, xid, x, y);
  if (above) WriteState(xid, true);
  XUngrabServer(d);
  XFlush(d);
}

bool IsFrameExtentsChange(const void* xevent, const Fl_Window& window) {
  const auto* e = static_cast<const XEvent*>(xevent);
  return e->type == PropertyNotify && e->xproperty.window == fl_xid(&window) &&
         e->xproperty.atom == Intern("_NET_FRAME_EXTENTS") && e->xproperty.state == PropertyNewValue;
}

void MoveTo(Fl_Window& window, int left, int top, const FrameExtents& frame) {
  window.position(left + frame.left, top + frame.top);
  XFlush(fl_display);
}

void SetAbove(const Fl_Window& window, bool above) {
  const Window xid = fl_xid(&window);
  if (!xid) return;
  // A window manager owns the state of a mapped window and must be asked; without one the
  // property is ours to keep.
  if (WindowManagerRunning())
    SendStateMessage(xid, above, Intern("_NET_WM_STATE_ABOVE"));
  else
    WriteState(xid, above);
  XFlush(fl_display);
}

}  // namespace fw::fltk
