#pragma once
namespace platform {

// Looks for a top-level window of the desktop by class and title, both compared
// without regard to case.
class WindowSearch {
 public:
  virtual ~WindowSearch() = default;
  virtual bool Exists(const char* className, const char* title) = 0;
};

}  // namespace platform
