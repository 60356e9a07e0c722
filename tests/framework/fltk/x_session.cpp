/*
 * Starts the child processes behind a private test display and takes them down again. The
 * constructor forks Xvfb, reads the display number it reports through a pipe and puts it in
 * DISPLAY, and only then starts openbox, which inherits that variable. A process id above zero
 * together with a display name means running, so a failed start leaves either at its empty value.
 * The destructor stops openbox before the server it is connected to, then removes the
 * configuration directory.
 */
#include "tests/framework/fltk/x_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fltk_test {

namespace {

XSession* current = nullptr;

// Returns the child's pid, or -1 when fork fails, which Stop ignores. A program that cannot be
// executed still yields a positive pid here; it shows only as exit status 127.
pid_t Spawn(const char* const argv[], int keepFd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: quiet, and with only the descriptor it needs.
  const int devnull = open("/dev/null", O_RDWR);
  dup2(devnull, 0);
  dup2(devnull, 1);
  dup2(devnull, 2);
  // A keepFd of -1 matches no descriptor, so the whole range is closed.
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keepFd) close(fd);
  execvp(argv[0], const_cast<char* const*>(argv));
  // _exit skips the exit handlers and stdio buffers copied from the parent, which would otherwise
  // run and be flushed twice.
  _exit(127);
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    // With "/usr/bin:/bin" the first pass takes 8 characters and moves start to 9; the second
    // finds no colon, takes "/bin" and ends the loop.
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

void Stop(pid_t& pid) {
  // The guard matters because kill with -1 would signal every process the user may signal. Setting
  // pid to -1 at the end makes a second call do nothing.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Zero means still running after about two seconds of polling. A child already reaped in the
  // loop gives -1 here, so its old pid is not signalled.
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid = -1;
}

}  // namespace

XSession* XSession::Current() {
  return current;
}

XSession::XSession(bool withWindowManager) {
  current = this;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  const std::string fdText = std::to_string(pipeFds[1]);
  const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
  const char* const argv[] = {"Xvfb",         "-displayfd", fdText.c_str(), "-screen",  "0",
                              screen.c_str(), "-nolisten",  "tcp",          "-noreset", nullptr};
  xvfb_ = Spawn(argv, pipeFds[1]);
  // With the parent's write end closed, a server that dies early ends the read at once instead of
  // using up the 20 seconds.
  close(pipeFds[1]);
  // Xvfb writes the display number it chose once it accepts connections.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(pipeFds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number.push_back(c);
  }
  close(pipeFds[0]);
  if (number.empty()) {
    Stop(xvfb_);
    return;
  }
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
  // Nothing in the tests may reach a real session bus.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  if (withWindowManager) StartWindowManager();
}

void XSession::StartWindowManager() {
  if (!OnPath("openbox")) return;
  // A fresh configuration home keeps the user's openbox settings out of the tests.
  char dir[] = "/tmp/quorvane-openbox-XXXXXX";
  if (!mkdtemp(dir)) return;
  configHome_ = dir;
  setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
  const char* const argv[] = {"openbox", "--sm-disable", nullptr};
  wm_ = Spawn(argv, -1);
  // Ready once it frames a window: naming its check window on the root comes earlier.
  ::Display* d = XOpenDisplay(display_.c_str());
  if (!d) return;
  const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 20, 20, 0, 0, 0);
  XMapWindow(d, probe);
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool ready = false;
  while (!ready && std::chrono::steady_clock::now() < deadline) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    // A property not set yet also returns Success, with n at 0, so the four extents must be there
    // as well.
    if (XGetWindowProperty(d, probe, extents, 0, 4, False, AnyPropertyType, &type, &format, &n, &after,
                           &data) == Success &&
        n == 4)
      ready = true;
    if (data) XFree(data);
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XDestroyWindow(d, probe);
  XCloseDisplay(d);
  // Without a framed probe, wm_ goes back to -1 and HasWindowManager reports false.
  if (!ready) Stop(wm_);
}

XSession::~XSession() {
  Stop(wm_);
  Stop(xvfb_);
  if (!configHome_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(configHome_, ignored);
  }
  if (current == this) current = nullptr;
}

}  // namespace fltk_test
