#include "framework/fltk/display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace fw::fltk {
namespace {

int ReportXError(Display* display, XErrorEvent* e) {
  // As FLTK does: a failed request is reported and the program goes on.
  char text[128] = "";
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "quorvane: X request %d failed: %s\n", e->request_code, text);
  return 0;
}

// The atoms FLTK interns one by one as it opens the display, and those the window and its
// placement use: each XInternAtom is a round trip to the server. Asked for together first,
// they are all in Xlib's atom cache and FLTK's requests are answered from there. A name FLTK
// no longer asks for costs nothing; one it adds goes to the server as before.
constexpr const char* kAtoms[] = {
    "WM_DELETE_WINDOW",
    "WM_PROTOCOLS",
    "_MOTIF_WM_HINTS",
    "TARGETS",
    "CLIPBOARD",
    "TIMESTAMP",
    "PRIMARY_TIMESTAMP",
    "CLIPBOARD_TIMESTAMP",
    "XdndAware",
    "XdndSelection",
    "XdndEnter",
    "XdndTypeList",
    "XdndPosition",
    "XdndLeave",
    "XdndDrop",
    "XdndStatus",
    "XdndActionCopy",
    "XdndFinished",
    "text/uri-list",
    "text/plain;charset=UTF-8",
    "text/plain;charset=utf-8",
    "text/plain",
    "TEXT",
    "COMPOUND_TEXT",
    "UTF8_STRING",
    "image/bmp",
    "image/png",
    "INCR",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_STATE",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_FULLSCREEN_MONITORS",
    "_NET_WORKAREA",
    "_NET_WM_ICON",
    "_NET_ACTIVE_WINDOW",
    "_NET_CLIENT_LIST",
    "_NET_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_SUPPORTED",
    "_NET_WM_STATE_ABOVE",
};

void InternAtomsTogether(Display* display) {
  constexpr int kCount = static_cast<int>(std::size(kAtoms));
  Atom atoms[kCount];
  XInternAtoms(display, const_cast<char**>(kAtoms), kCount, False, atoms);
}

}  // namespace

void OpenDisplay() {
  if (fl_display) return;
  // Opening the display opens the X input method, and Xlib's local one reads the locale's
  // whole Compose table there (about 50 million instructions in a UTF-8 locale). Compose
  // sequences are of no use here, so the table read is an empty one unless the user named
  // a file of their own; the environment is put back at once.
  const bool composeFileSet = std::getenv("XCOMPOSEFILE") == nullptr;
  if (composeFileSet) setenv("XCOMPOSEFILE", "/dev/null", 1);
  // FLTK would open the display with LC_CTYPE from the environment, and its input method
  // then builds a font set for every character set of that locale: in a UTF-8 locale 36
  // requests to the X server, each waiting for its answer, before the window can show.
  // Under the C locale it needs one; the environment's LC_CTYPE, which FLTK would have
  // set, follows right after.
  std::setlocale(LC_CTYPE, "C");
  XSetLocaleModifiers("");
  Display* display = XOpenDisplay(nullptr);
  if (display) {
    XSetErrorHandler(ReportXError);
    InternAtomsTogether(display);
    fl_open_display(display);
  }
  std::setlocale(LC_CTYPE, "");
  if (composeFileSet) unsetenv("XCOMPOSEFILE");
  if (!display) fl_open_display();  // FLTK says which display could not be opened, and exits
}

}  // namespace fw::fltk
