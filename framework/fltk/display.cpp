#include "framework/fltk/display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace fw::fltk {
namespace {

int ReportXError(Display* display, XErrorEvent* e) {
  // As FLTK does: a failed request is reported and the program goes on.
  char text[128] = "";
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "quorvane: X request %d failed: %s\n", e->request_code, text);
  return 0;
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
    fl_open_display(display);
  }
  std::setlocale(LC_CTYPE, "");
  if (composeFileSet) unsetenv("XCOMPOSEFILE");
  if (!display) fl_open_display();  // FLTK says which display could not be opened, and exits
}

}  // namespace fw::fltk
