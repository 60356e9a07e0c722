#include "platform/x11/x11_window_search.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <strings.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

// Windows may vanish while they are looked at; their errors are expected, and Xlib's
// default handler would end the process. Every request of the search waits for its reply,
// and the server answers in order, so once the last reply is in, every error of the search
// has been handled: no XSync (one more wait for the server) is needed before the handler
// goes back.
class ErrorTrap {
 public:
  ErrorTrap() : previous_(XSetErrorHandler(IgnoreErrors)) {}
  ~ErrorTrap() { XSetErrorHandler(previous_); }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  int (*previous_)(Display*, XErrorEvent*);
};

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

std::optional<std::vector<unsigned char>> ReadProperty(Display* d, Window w, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, property, 0, 1 << 16, False, type, &actualType, &format, &count, &after,
                         &data) != Success ||
      actualType == None) {
    if (data) XFree(data);
    return std::nullopt;
  }
  // Format-32 items come as longs.
  const std::size_t itemSize = format == 32 ? sizeof(long) : format / 8;
  std::vector<unsigned char> out(data, data + count * itemSize);
  XFree(data);
  return out;
}

std::vector<Window> ClientList(Display* d, Window root) {
  std::vector<Window> out;
  const Atom list = XInternAtom(d, "_NET_CLIENT_LIST", False);
  if (auto bytes = ReadProperty(d, root, list, XA_WINDOW)) {
    const auto* ids = reinterpret_cast<const long*>(bytes->data());
    for (std::size_t i = 0; i < bytes->size() / sizeof(long); ++i) out.push_back(static_cast<Window>(ids[i]));
  }
  return out;
}

std::vector<Window> Children(Display* d, Window w) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  std::vector<Window> out;
  if (XQueryTree(d, w, &root, &parent, &children, &n) && children) out.assign(children, children + n);
  if (children) XFree(children);
  return out;
}

// Without a window manager the top-level windows are the root's children; a reparenting
// window manager without EWMH wraps each client in a frame, one level further down.
std::vector<Window> TopLevelWindows(Display* d, Window root) {
  std::vector<Window> out = ClientList(d, root);
  if (!out.empty()) return out;
  for (Window w : Children(d, root)) {
    out.push_back(w);
    for (Window c : Children(d, w)) out.push_back(c);
  }
  return out;
}

std::optional<std::string> Title(Display* d, Window w) {
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  if (auto bytes = ReadProperty(d, w, netName, utf8)) return std::string(bytes->begin(), bytes->end());
  if (auto bytes = ReadProperty(d, w, XA_WM_NAME, AnyPropertyType))
    return std::string(bytes->begin(), bytes->end());
  return std::nullopt;
}

std::optional<std::string> ClassName(Display* d, Window w) {
  XClassHint hint{};
  if (!XGetClassHint(d, w, &hint)) return std::nullopt;
  std::optional<std::string> out;
  if (hint.res_class) out = hint.res_class;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return out;
}

}  // namespace

bool X11WindowSearch::Exists(const char* className, const char* title) {
  std::unique_ptr<Display, DisplayCloser> own;
  Display* d = nullptr;
  if (shared_) {
    d = shared_();
  } else {
    own.reset(XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str()));
    d = own.get();
  }
  if (!d) return false;
  ErrorTrap trap;
  for (Window w : TopLevelWindows(d, DefaultRootWindow(d))) {
    const auto cls = ClassName(d, w);
    if (!cls || strcasecmp(cls->c_str(), className) != 0) continue;
    const auto name = Title(d, w);
    if (name && strcasecmp(name->c_str(), title) == 0) return true;
  }
  return false;
}

}  // namespace platform
