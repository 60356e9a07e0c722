#pragma once
#include <string>

namespace platform {

// The answer to a power-off request.
struct ShutdownResult {
  int error = 0;       // 0 when the system accepted the request, else a negative errno
  std::string reason;  // why not, in the words of whoever answered; empty when accepted
  bool accepted() const { return error == 0; }
};

// Asks the system to power off. The monitor ignores the answer; the program's shell
// reports a refusal as the program ends.
class ShutdownService {
 public:
  virtual ~ShutdownService() = default;
  virtual ShutdownResult RequestShutdown() = 0;
};

}  // namespace platform
