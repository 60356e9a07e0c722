#pragma once
// The test's own connection to the X server: synthetic pointer and key input through
// XTest, pixel reads from windows and property reads, as another client sees them.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/geometry.h"

struct _XDisplay;

namespace fltk_test {

// X window ids, without pulling Xlib's macros into every test.
using XWindow = unsigned long;

class XDriver {
 public:
  XDriver();
  ~XDriver();
  XDriver(const XDriver&) = delete;
  XDriver& operator=(const XDriver&) = delete;

  _XDisplay* Get() const { return display_; }
  XWindow Root() const;

  // Pointer and keys, in root coordinates; each call is flushed to the server.
  void MoveTo(int rootX, int rootY);
  void Press(int button);
  void Release(int button);
  void Click(int button);
  // A round trip: everything sent so far has been handled by the server.
  void Sync();
  void Key(unsigned long keysym, bool shift = false);
  void KeyDown(unsigned long keysym);
  void KeyUp(unsigned long keysym);
  // A key with Ctrl held.
  void CtrlKey(unsigned long keysym);
  // Where a window's client area lies on the screen.
  bool Origin(XWindow w, int& rootX, int& rootY);
  void MoveToClient(XWindow w, int x, int y);
  void Focus(XWindow w);
  // What a window manager sends when the user clicks the close box.
  void SendDeleteWindow(XWindow w);

  // The colour of one pixel of a window (client coordinates); nullopt when unreadable.
  std::optional<fw::Color> Pixel(XWindow w, int x, int y);
  // All pixels of a rectangle, row by row; empty when unreadable.
  std::vector<fw::Color> Pixels(XWindow w, const fw::Rect& r);

  std::optional<std::string> StringProperty(XWindow w, const char* property, const char* type);
  std::vector<std::string> WmClass(XWindow w);
  std::vector<unsigned long> LongProperty(XWindow w, const char* property, const char* type);
  std::vector<std::string> AtomNames(XWindow w, const char* property);
  bool Viewable(XWindow w);
  bool Size(XWindow w, int& width, int& height);
  struct SizeHints {
    long flags = 0;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0, gravity = 0;
  };
  std::optional<SizeHints> NormalHints(XWindow w);
  // The window's top-level ancestor below the root (its frame under a window manager).
  XWindow TopLevel(XWindow w);
  // An unmapped window of this client with the given class hint and titles (null: not set).
  XWindow CreateWindow(XWindow parent, const char* resClass, const char* wmName, const char* netWmName);
  void DestroyWindow(XWindow w);
  // The X selections ("PRIMARY", "CLIPBOARD") as another program uses them. Asks the
  // owner for the text; SelectionText then gives the answer once it has come (empty when
  // the owner refused).
  void RequestSelection(const char* selection);
  std::optional<std::string> SelectionText();
  // Takes a selection with this text; ServeSelection answers the requests that came for
  // it, and is called while the test waits for the program under test.
  void OwnSelection(const char* selection, const std::string& text);
  void ServeSelection();

  // Counts the top-level windows mapped from now on.
  void WatchTopLevels();
  int MapsSeen();

 private:
  XWindow SelectionWindow();
  _XDisplay* display_;
  XWindow selectionWindow_ = 0;
  std::map<unsigned long, std::string> owned_;  // by selection atom
};

}  // namespace fltk_test
