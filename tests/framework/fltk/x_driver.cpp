/*
 * Acts on the X server as a separate client: each XDriver opens its own connection, fakes mouse
 * and keyboard input through XTest, and reads back pixels, geometry and properties. Input and
 * window calls end in XSync, so the server has processed them on return, but the program being
 * watched may not have reacted yet and callers have to poll. Selections run through one unmapped
 * window made on first use: RequestSelection is followed by polling SelectionText, and
 * OwnSelection needs repeated calls of ServeSelection to answer other clients. WatchTopLevels has
 * to precede MapsSeen, which counts the events it asks for.
 */
#include "tests/framework/fltk/x_driver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace fltk_test {

XWindow XDriver::Root() const {
  return DefaultRootWindow(display_);
}

// Opens the display named by DISPLAY and throws if that fails, so the other methods can count on a
// connection.
XDriver::XDriver() : display_(XOpenDisplay(nullptr)) {
  if (!display_) throw std::runtime_error("cannot open the test display");
}

// Windows made by CreateWindow and not destroyed by the test go when the connection closes.
XDriver::~XDriver() {
  if (selectionWindow_) XDestroyWindow(display_, selectionWindow_);
  XCloseDisplay(display_);
}

void XDriver::MoveTo(int rootX, int rootY) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
  XSync(display_, False);
}

void XDriver::Press(int button) {
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  XSync(display_, False);
}

void XDriver::Release(int button) {
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  XSync(display_, False);
}

void XDriver::Click(int button) {
  Press(button);
  Release(button);
}

void XDriver::Sync() {
  XSync(display_, False);
}

// A keysym is turned into the key that carries it, without its modifiers: 'a' and 'A' sit on the
// same key, so a capital needs Shift held as well.
void XDriver::KeyDown(unsigned long keysym) {
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), True, CurrentTime);
  XSync(display_, False);
}

void XDriver::KeyUp(unsigned long keysym) {
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), False, CurrentTime);
  XSync(display_, False);
}

// Shift goes down first and comes up last, so the key is pressed and released while it is held.
void XDriver::Key(unsigned long keysym, bool shift) {
  if (shift) KeyDown(XK_Shift_L);
  KeyDown(keysym);
  KeyUp(keysym);
  if (shift) KeyUp(XK_Shift_L);
}

void XDriver::CtrlKey(unsigned long keysym) {
  KeyDown(XK_Control_L);
  KeyDown(keysym);
  KeyUp(keysym);
  KeyUp(XK_Control_L);
}

// Translates the window's own (0, 0) into root coordinates, so borders and frames around it do not
// count.
bool XDriver::Origin(XWindow w, int& rootX, int& rootY) {
  Window child;
  return XTranslateCoordinates(display_, w, Root(), 0, 0, &rootX, &rootY, &child);
}

void XDriver::MoveToClient(XWindow w, int x, int y) {
  int ox = 0, oy = 0;
  Origin(w, ox, oy);
  MoveTo(ox + x, oy + y);
}

// The window must be viewable, or the server answers with an error. If it later goes away, the
// focus reverts to the pointer root.
void XDriver::Focus(XWindow w) {
  XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

// Sends the message a window manager sends when its close button is used, so the program can treat
// it as a request and need not close.
void XDriver::SendDeleteWindow(XWindow w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, whatever events
  // it has selected.
  XSendEvent(display_, w, False, NoEventMask, &e);
  XSync(display_, False);
}

// Returns the pixels row by row, so (x, y) is at y * r.width + x. The rectangle has to lie inside
// the window and on the screen.
std::vector<fw::Color> XDriver::Pixels(XWindow w, const fw::Rect& r) {
  // XGetImage on a window that is not viewable is a protocol error, which by default ends the
  // process; an empty result stands for it instead.
  if (!Viewable(w)) return {};
  XImage* image = XGetImage(display_, w, r.left, r.top, r.width, r.height, AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<fw::Color> out;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      // For example 0xFF8000 splits into 255, 128 and 0.
      const unsigned long p = XGetPixel(image, x, y);
      // The test server runs at 24-bit TrueColor: eight bits a channel, red highest.
      out.push_back({static_cast<std::uint8_t>((p >> 16) & 0xFF), static_cast<std::uint8_t>((p >> 8) & 0xFF),
                     static_cast<std::uint8_t>(p & 0xFF)});
    }
  }
  XDestroyImage(image);
  return out;
}

std::optional<fw::Color> XDriver::Pixel(XWindow w, int x, int y) {
  const auto p = Pixels(w, {x, y, 1, 1});
  if (p.empty()) return std::nullopt;
  return p[0];
}

// Reads at most 4096 units of four bytes, that is 16384 bytes. Absent and of another type both
// come back as nullopt.
std::optional<std::string> XDriver::StringProperty(XWindow w, const char* property, const char* type) {
  Atom actual;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  const Atom wanted = XInternAtom(display_, type, False);
  // On a type mismatch the call still succeeds, with no data but the real type, and for a missing
  // property that type is None; hence the comparison with wanted.
  if (XGetWindowProperty(display_, w, XInternAtom(display_, property, False), 0, 4096, False, wanted, &actual,
                         &format, &n, &after, &data) != Success ||
      actual != wanted) {
    if (data) XFree(data);
    return std::nullopt;
  }
  // Built from the length, so zero bytes inside the value are kept; WmClass depends on that.
  std::string out(reinterpret_cast<char*>(data), n);
  XFree(data);
  return out;
}

// The property holds the instance name and the class name, each ended by a zero byte: "TForm1",
// zero, "TForm1", zero gives two parts.
std::vector<std::string> XDriver::WmClass(XWindow w) {
  std::vector<std::string> parts;
  const auto raw = StringProperty(w, "WM_CLASS", "STRING");
  if (!raw) return parts;
  std::string part;
  for (char c : *raw) {
    if (c == '\0') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  // Takes a last part that lacks its zero byte.
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::vector<unsigned long> XDriver::LongProperty(XWindow w, const char* property, const char* type) {
  Atom actual;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(display_, w, XInternAtom(display_, property, False), 0, 1 << 16, False,
                         XInternAtom(display_, type, False), &actual, &format, &n, &after,
                         &data) == Success &&
      data && format == 32) {
    // Xlib hands over 32-bit items as an array of longs, which are eight bytes wide on 64-bit
    // Linux, so they must not be read as 32-bit integers.
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    out.assign(v, v + n);
  }
  if (data) XFree(data);
  return out;
}

std::vector<std::string> XDriver::AtomNames(XWindow w, const char* property) {
  std::vector<std::string> out;
  for (unsigned long a : LongProperty(w, property, "ATOM")) {
    char* name = XGetAtomName(display_, a);
    if (name) {
      out.emplace_back(name);
      XFree(name);
    }
  }
  return out;
}

// Viewable means that the window and its ancestors are all mapped; a mapped window inside an
// unmapped one does not qualify.
bool XDriver::Viewable(XWindow w) {
  XWindowAttributes a;
  return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
}

bool XDriver::Size(XWindow w, int& width, int& height) {
  Window root;
  int x, y;
  unsigned int wd, ht, border, depth;
  if (!XGetGeometry(display_, w, &root, &x, &y, &wd, &ht, &border, &depth)) return false;
  width = static_cast<int>(wd);
  height = static_cast<int>(ht);
  return true;
}

std::optional<XDriver::SizeHints> XDriver::NormalHints(XWindow w) {
  XSizeHints h{};
  long supplied = 0;
  if (!XGetWMNormalHints(display_, w, &h, &supplied)) return std::nullopt;
  // The flags say which of the other fields were really set, so callers check them along with the
  // values.
  return SizeHints{h.flags, h.min_width, h.min_height, h.max_width, h.max_height, h.win_gravity};
}

// Climbs from parent to parent until the next one is the root. The window passed in must not be
// the root, which has no parent to stop at.
XWindow XDriver::TopLevel(XWindow w) {
  Window root, parent, *children = nullptr;
  unsigned int n;
  while (XQueryTree(display_, w, &root, &parent, &children, &n)) {
    if (children) XFree(children);
    // Reset so that the next round cannot free the same list again.
    children = nullptr;
    if (parent == root) break;
    w = parent;
  }
  return w;
}

// Makes a 10 by 10 window and leaves it unmapped. A null argument leaves that property off, which
// lets a test offer one title without the other.
XWindow XDriver::CreateWindow(XWindow parent, const char* resClass, const char* wmName,
                              const char* netWmName) {
  const Window w = XCreateSimpleWindow(display_, parent, 0, 0, 10, 10, 0, 0, 0);
  if (resClass) {
    XClassHint hint{const_cast<char*>("probe"), const_cast<char*>(resClass)};
    XSetClassHint(display_, w, &hint);
  }
  if (wmName) XStoreName(display_, w, wmName);
  if (netWmName)
    XChangeProperty(display_, w, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(netWmName),
                    static_cast<int>(std::string(netWmName).size()));
  // The window belongs to this connection, and a search on another one finds it only after the
  // server has processed the requests.
  XSync(display_, False);
  return w;
}

void XDriver::DestroyWindow(XWindow w) {
  XDestroyWindow(display_, w);
  XSync(display_, False);
}

XWindow XDriver::SelectionWindow() {
  if (!selectionWindow_) {
    selectionWindow_ = XCreateSimpleWindow(display_, Root(), 0, 0, 1, 1, 0, 0, 0);
    XSync(display_, False);
  }
  return selectionWindow_;
}

// Asks the owner to store the text in a property of the selection window. The answer comes later
// as a SelectionNotify event, which SelectionText picks up.
void XDriver::RequestSelection(const char* selection) {
  XConvertSelection(display_, XInternAtom(display_, selection, False),
                    XInternAtom(display_, "UTF8_STRING", False),
                    XInternAtom(display_, "QUORVANE_TEST_SELECTION", False), SelectionWindow(), CurrentTime);
  XSync(display_, False);
}

// Does not wait: nullopt means no answer yet, while an empty string also stands for a refusal, so
// a caller can keep polling on nullopt alone.
std::optional<std::string> XDriver::SelectionText() {
  XEvent e;
  if (!XCheckTypedWindowEvent(display_, SelectionWindow(), SelectionNotify, &e)) return std::nullopt;
  if (e.xselection.property == None) return std::string();
  Atom actual;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::string text;
  // The True argument deletes the property once it has been read to its end, so the next request
  // does not meet the old value.
  if (XGetWindowProperty(display_, SelectionWindow(), e.xselection.property, 0, 1 << 16, True,
                         AnyPropertyType, &actual, &format, &n, &after, &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<char*>(data), n);
  if (data) XFree(data);
  return text;
}

void XDriver::OwnSelection(const char* selection, const std::string& text) {
  const Atom atom = XInternAtom(display_, selection, False);
  // Stored before ownership is claimed, so the text is there when the first request arrives.
  owned_[atom] = text;
  XSetSelectionOwner(display_, atom, SelectionWindow(), CurrentTime);
  XSync(display_, False);
}

// Answers the requests queued so far and returns. While another client pastes, it must be called
// again and again, or that client gets no reply.
void XDriver::ServeSelection() {
  const Atom targets = XInternAtom(display_, "TARGETS", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  XEvent e;
  while (XCheckTypedWindowEvent(display_, SelectionWindow(), SelectionRequest, &e)) {
    const XSelectionRequestEvent& request = e.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None tells the requestor it was refused; it stays in place for a selection not owned here
    // and for targets other than the three offered.
    reply.xselection.property = None;
    // Old clients may leave the property out; by convention the target's atom then names it.
    const Atom property = request.property != None ? request.property : request.target;
    const auto owned = owned_.find(request.selection);
    if (owned != owned_.end() && request.target == targets) {
      // A format 32 property is passed as longs, which is what Atom is, so the array can be handed
      // over directly.
      const Atom list[] = {targets, utf8, XA_STRING};
      XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list), 3);
      reply.xselection.property = property;
    } else if (owned != owned_.end() && (request.target == utf8 || request.target == XA_STRING)) {
      XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(owned->second.data()),
                      static_cast<int>(owned->second.size()));
      reply.xselection.property = property;
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
  }
  // Sends off the replies still in the output buffer without waiting for the server.
  XFlush(display_);
}

// Selecting on the root reports the mapping of its direct children, and only from this call on.
void XDriver::WatchTopLevels() {
  XSelectInput(display_, Root(), SubstructureNotifyMask);
  XSync(display_, False);
}

int XDriver::MapsSeen() {
  // The round trip brings events already sent by the server into the local queue; the loop then
  // removes them, so each call counts the maps since the one before.
  XSync(display_, False);
  int maps = 0;
  XEvent e;
  while (XCheckTypedEvent(display_, MapNotify, &e)) ++maps;
  return maps;
}

}  // namespace fltk_test
