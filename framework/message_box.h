#pragma once
#include <string>

namespace fw {

inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;

// Message boxes owned by no window. The call returns when the user has closed the box;
// while it is open the program's timers keep firing (the host runs a nested loop).
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual int Show(const std::string& text, const std::string& caption, unsigned flags) = 0;
};

}  // namespace fw
