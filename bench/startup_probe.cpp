// Times a program's start on an X display: from the exec to the map of its first top-level
// window, and to the first moment that window shows painted content (its image is no longer
// one flat colour; run the X server with a black root, -br, so an unpainted window is flat).
// The program is left running and its process id printed, so the caller can measure it on.
//
//   quorvane_bench_startup [--timeout SECONDS] [--kill] -- PROGRAM [ARGS...]
//   prints: pid=N map_ms=M paint_ms=P   (-1 for a moment that never came)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Whether the window shows more than one colour.
bool Painted(Display* display, Window window) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, window, &attrs) || attrs.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long first = XGetPixel(image, 0, 0);
  bool varied = false;
  for (int y = 0; y < attrs.height && !varied; ++y)
    for (int x = 0; x < attrs.width && !varied; ++x) varied = XGetPixel(image, x, y) != first;
  XDestroyImage(image);
  return varied;
}

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  double timeoutMs = 10000;
  bool kill = false;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) timeoutMs = std::atof(argv[++i]) * 1000;
    if (std::strcmp(argv[i], "--kill") == 0) kill = true;
  }
  if (i + 1 >= argc) {
    std::fprintf(stderr, "usage: %s [--timeout SECONDS] [--kill] -- PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  char** command = argv + i + 1;

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startup probe: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);  // the window may go away while it is looked at
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    execvp(command[0], command);
    _exit(127);
  }
  double mapMs = -1, paintMs = -1;
  Window window = 0;
  while (NowMs() - start < timeoutMs && paintMs < 0) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !window && !event.xmap.override_redirect) {
        window = event.xmap.window;
        mapMs = NowMs() - start;
      }
    }
    if (window && Painted(display, window)) {
      paintMs = NowMs() - start;
      break;
    }
    pollfd pfd{ConnectionNumber(display), POLLIN, 0};
    poll(&pfd, 1, window ? 0 : 1);
    if (window) usleep(300);
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // it ended without a window
  }
  std::printf("pid=%d map_ms=%.1f paint_ms=%.1f\n", static_cast<int>(pid), mapMs, paintMs);
  std::fflush(stdout);
  if (kill) {
    // Some programs take SIGTERM and then hang in their handler: they get a second.
    ::kill(pid, SIGTERM);
    for (int waited = 0; waitpid(pid, nullptr, WNOHANG) == 0; ++waited) {
      if (waited == 100) ::kill(pid, SIGKILL);
      usleep(10000);
    }
  }
  XCloseDisplay(display);
  return mapMs < 0 ? 1 : 0;
}
