#pragma once
namespace platform {

// Asks the system to power off. The result is informational; the monitor ignores it.
class ShutdownService {
 public:
  virtual ~ShutdownService() = default;
  virtual int RequestShutdown() = 0;
};

}  // namespace platform
