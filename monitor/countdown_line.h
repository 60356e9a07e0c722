#pragma once
// The line under a countdown's title: "in ", one digit and " seconds.".
#include <string>

namespace monitor {

// Built in a fixed 20-character buffer; whatever the digit holds, the text fits.
std::string CountdownLine(char digit);

}  // namespace monitor
