#pragma once
#include <stdexcept>
#include <string>

namespace fw {

// The framework's exception class: what escapes a handler is shown in the standard
// exception box; the entry point guards start-up against it.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace fw
