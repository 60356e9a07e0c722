#pragma once
namespace platform {

inline constexpr unsigned HELP_CONTENTS = 3;

// Opens the program's help document with the desktop's own viewer. Reports nothing.
class HelpService {
 public:
  virtual ~HelpService() = default;
  virtual void Open(const char* helpFile, unsigned command, unsigned long data) = 0;
};

}  // namespace platform
