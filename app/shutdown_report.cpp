/*
 * Passes a power-off request on and, when it is not accepted, records the refusal before writing
 * the line and calling OnRefused, so ExitStatus already gives 1 inside that callback.
 */
#include "app/shutdown_report.h"

#include <cstdio>
#include <string>
#include <utility>

namespace app {

namespace {

// The reason comes from another process: it is kept to one short line of printable text.
std::string OneLine(const std::string& text) {
  constexpr std::size_t kMax = 300;
  std::string out;
  for (unsigned char c : text) {
    // Tested before each byte, so an escape begun at length 299 goes in whole, to 303, and the
    // dots bring the longest result to 306.
    if (out.size() >= kMax) {
      out += "...";
      break;
    }
    if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out.empty() ? "no reason given" : out;
}

}  // namespace

ShutdownReport::ShutdownReport(std::unique_ptr<platform::ShutdownService> inner, std::ostream& err)
    : inner_(std::move(inner)), err_(err) {}

platform::ShutdownResult ShutdownReport::RequestShutdown() {
  platform::ShutdownResult result = inner_->RequestShutdown();
  if (result.accepted()) return result;
  refused_ = true;
  const std::string reason = OneLine(result.reason);
  err_ << "quorvane: the computer was not powered off: " << reason << std::endl;
  if (OnRefused) OnRefused(reason);
  return result;
}

}  // namespace app
