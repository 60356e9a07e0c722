#pragma once
// A private X server for the tests: Xvfb on a free display (it picks the number itself),
// optionally with openbox as the window manager. DISPLAY points at it while it runs.
#include <sys/types.h>

#include <string>

namespace fltk_test {

// The private screen: wide enough for the designed place of a window at scale 2.
inline constexpr int kScreenWidth = 2048, kScreenHeight = 1536;

class XSession {
 public:
  // Starts Xvfb; with a window manager, also openbox when it is installed.
  explicit XSession(bool withWindowManager);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool Running() const { return xvfb_ > 0 && !display_.empty(); }
  bool HasWindowManager() const { return wm_ > 0; }
  const std::string& Display() const { return display_; }

  // The session the test binary runs in.
  static XSession* Current();

 private:
  void StartWindowManager();
  pid_t xvfb_ = -1;
  pid_t wm_ = -1;
  std::string display_;
  std::string configHome_;
};

}  // namespace fltk_test
