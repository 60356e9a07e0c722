#pragma once
// The power-off request with its answer told: the program ends after the shutdown
// countdown whatever the system says, so a refused power-off would leave the machine on
// with nothing watching the line and nobody told. A refusal gets one line on stderr and
// makes the exit status 1.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/shutdown.h"

namespace app {

class ShutdownReport final : public platform::ShutdownService {
 public:
  ShutdownReport(std::unique_ptr<platform::ShutdownService> inner, std::ostream& err);

  platform::ShutdownResult RequestShutdown() override;

  // 1 once a request was refused or failed, else 0.
  int ExitStatus() const { return refused_ ? 1 : 0; }

  // Called after the line is written, with the reason as that line gives it (one short line
  // of printable text), for a desktop notification.
  std::function<void(const std::string& reason)> OnRefused;

 private:
  std::unique_ptr<platform::ShutdownService> inner_;
  std::ostream& err_;
  bool refused_ = false;
};

}  // namespace app
