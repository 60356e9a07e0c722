#include "monitor/countdown_line.h"

#include <cstdio>

namespace monitor {

std::string CountdownLine(char digit) {
  // Thirteen characters and the terminating zero; snprintf never writes past the buffer.
  char line[20];
  std::snprintf(line, sizeof line, "in %c seconds.", digit);
  return line;
}

}  // namespace monitor
