#include "framework/fltk/display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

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
    "WM_LOCALE_NAME",  // XSetWMProperties, as the window is shown
};

void InternAtomsTogether(Display* display) {
  constexpr int kCount = static_cast<int>(std::size(kAtoms));
  Atom atoms[kCount];
  XInternAtoms(display, const_cast<char**>(kAtoms), kCount, False, atoms);
}

bool WriteFile(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(fd) == 0 && written;
}

// Where Xlib keeps its locale data (its XLOCALEDIR), in the places distributions put it.
const char* SystemLocaleDir() {
  static const char* const kDirs[] = {"/usr/share/X11/locale", "/usr/lib/X11/locale"};
  for (const char* dir : kDirs)
    if (access((std::string(dir) + "/C/XLC_LOCALE").c_str(), R_OK) == 0) return dir;
  return nullptr;
}

const char* TemporaryParent() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && access(runtime, W_OK) == 0) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

CLocaleDataDir::CLocaleDataDir(const char* parent, const char* systemDir) {
  if (!parent || !systemDir) return;
  std::string dir = std::string(parent) + "/quorvane-xlocale-XXXXXX";
  if (!mkdtemp(dir.data())) return;
  path_ = dir;
  // The alias file names C as itself, so the system's is never read; the directory file
  // gives the system's own data file for C, by its absolute path, as Xlib allows.
  const bool ok = WriteFile(path_ + "/locale.alias", "C:\tC\n") &&
                  WriteFile(path_ + "/locale.dir", std::string(systemDir) + "/C/XLC_LOCALE\tC\n");
  if (!ok) Remove();
}

CLocaleDataDir::~CLocaleDataDir() {
  Remove();
}

void CLocaleDataDir::Remove() {
  if (path_.empty()) return;
  unlink((path_ + "/locale.alias").c_str());
  unlink((path_ + "/locale.dir").c_str());
  rmdir(path_.c_str());
  path_.clear();
}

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
  // To find the C locale's data Xlib reads its whole locale.alias (some 5,000 lines) without
  // finding C there, and locale.dir up to C's entry, in each of the two loaders that try it:
  // 3 million instructions and 40 reads. A directory of Xlib's search path ahead of the
  // system's (XLOCALEDIR) answers both at the first line with the same data file; it is
  // removed, and the variable with it, once the input method is open. A directory the user
  // named is left as it is.
  const bool userLocaleDir = std::getenv("XLOCALEDIR") != nullptr;
  CLocaleDataDir localeDir(userLocaleDir ? nullptr : TemporaryParent(), SystemLocaleDir());
  if (!localeDir.path().empty()) setenv("XLOCALEDIR", localeDir.path().c_str(), 1);
  XSetLocaleModifiers("");
  Display* display = XOpenDisplay(nullptr);
  if (display) {
    XSetErrorHandler(ReportXError);
    InternAtomsTogether(display);
    fl_open_display(display);
  }
  if (!localeDir.path().empty()) unsetenv("XLOCALEDIR");
  localeDir.Remove();
  std::setlocale(LC_CTYPE, "");
  if (composeFileSet) unsetenv("XCOMPOSEFILE");
  if (!display) fl_open_display();  // FLTK says which display could not be opened, and exits
}

}  // namespace fw::fltk
