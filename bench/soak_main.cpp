// The monitor over 30 days of virtual time on the headless window: calls come up, stay on
// line for half an hour with traffic both ways, drop or are hung up by a click on the
// status line, and come back. The resident set after the first virtual hour is compared
// with the one at the end; the process must not grow by more than 1 %.
//
//   quorvane_bench_soak [--days N] [--report-every-days N]
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/headless_window.h"

namespace {

constexpr std::uint64_t kMinuteMs = 60ull * 1000;
constexpr std::uint64_t kHourMs = 60 * kMinuteMs;
constexpr std::uint64_t kDayMs = 24 * kHourMs;
constexpr std::uint64_t kCycleMs = 30 * kMinuteMs;

// A call every half hour: the states of a typical call, 29 minutes on line with bursty
// traffic of about 10 KB/s each way, then the far end drops it.
constexpr const char* kScript = R"(at 1000 connect "Soak ISP"
at 1000 state OPEN_PORT
at 2600 state PORT_OPENED
at 3000 state CONNECT_DEVICE
at 3400 state ALL_DEVICES_CONNECTED
at 3800 state AUTHENTICATE
at 4400 state AUTHENTICATED
at 4600 state CONNECTED
at 4600 rate tx=10000 rx=10000
at 4600 burst tx=300 rx=500
at 1744600 state DISCONNECTED
at 1746100 drop
repeat 1800000
)";

struct Memory {
  long rssKb = 0;        // VmRSS
  std::size_t heap = 0;  // bytes the allocator has handed out and not had back
};

// Reads with plain system calls into a buffer on the stack: the measurement itself must
// neither allocate nor pull in library code the soak does not otherwise use.
Memory Measure() {
  Memory m;
  char buf[4096];
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    buf[n > 0 ? n : 0] = '\0';
    if (const char* rss = std::strstr(buf, "VmRSS:")) m.rssKb = std::strtol(rss + 6, nullptr, 10);
  }
  m.heap = mallinfo2().uordblks;
  return m;
}

void Print(const char* when, std::uint64_t virtualMs, const Memory& m, std::uint64_t calls) {
  std::printf("%-10s %8.2f days  calls %6llu  RSS %7ld kB  heap in use %9zu B\n", when,
              static_cast<double>(virtualMs) / kDayMs, static_cast<unsigned long long>(calls), m.rssKb,
              m.heap);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  double days = 30;
  double reportEvery = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--days") == 0) days = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--report-every-days") == 0) reportEvery = std::atof(argv[i + 1]);
  }
  const auto endMs = static_cast<std::uint64_t>(days * kDayMs);
  const auto reportMs = static_cast<std::uint64_t>(reportEvery * kDayMs);

  bench::HeadlessWindow w(kScript);
  ui::TForm1& form = *w.form;
  std::uint64_t calls = 0, hangUps = 0, onLineTicks = 0;
  bool wasOnLine = false;
  const fw::Rect status = form.Label3.ScreenRect();
  Memory atHour{};
  std::uint64_t nextReport = reportMs;
  Print("start", 0, Measure(), 0);  // also brings the measurement's own code in

  // One virtual minute at a time; every seventh call, starting with the first, is hung up
  // by a click on the status line twenty minutes after it came on line. So the first hour
  // has already run every path the rest of the soak takes (a drop, a hang-up, a new call),
  // and what differs at the end is growth, not code and data touched for the first time.
  std::uint64_t onLineSince = 0;
  for (std::uint64_t t = kMinuteMs; t <= endMs; t += kMinuteMs) {
    w.host.Advance(kMinuteMs);
    const bool onLine = form.Timer1.Enabled();
    if (onLine && !wasOnLine) ++calls, onLineSince = w.host.Now();
    if (onLine) onLineTicks += kMinuteMs / 70;
    wasOnLine = onLine;
    if (onLine && calls % 7 == 1 && w.host.Now() - onLineSince >= 20 * kMinuteMs) {
      w.host.Click(form, status.left + status.width / 2, status.top + status.height / 2);
      ++hangUps;
      wasOnLine = form.Timer1.Enabled();
    }
    if (t == kHourMs) {
      atHour = Measure();
      Print("1 hour", t, atHour, calls);
    }
    if (t >= nextReport) {
      Print("", t, Measure(), calls);
      nextReport += reportMs;
    }
  }
  const Memory atEnd = Measure();
  Print("end", endMs, atEnd, calls);

  const double growth =
      atHour.rssKb > 0 ? 100.0 * static_cast<double>(atEnd.rssKb - atHour.rssKb) / atHour.rssKb : 0;
  std::printf("calls %llu (%llu hung up by a click), about %llu on-line beacon ticks\n",
              static_cast<unsigned long long>(calls), static_cast<unsigned long long>(hangUps),
              static_cast<unsigned long long>(onLineTicks));
  std::printf("RSS after 1 hour %ld kB, after %.1f days %ld kB: %+.2f %%; heap in use %+lld B\n",
              atHour.rssKb, days, atEnd.rssKb, growth,
              static_cast<long long>(atEnd.heap) - static_cast<long long>(atHour.heap));
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps freed memory in quarantine, so the resident set grows by design:
  // such a build only looks for memory errors along the way.
  std::printf("built with AddressSanitizer: RSS is not compared\n");
  return calls > 0 ? 0 : 1;
#endif
  const bool ok = calls > 0 && growth <= 1.0 && growth >= -1.0;
  std::printf("%s\n",
              ok ? "no growth (within 1 %)" : "FAIL: RSS changed by more than 1 %, or no call came on line");
  return ok ? 0 : 1;
}
