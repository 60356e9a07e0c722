// Any lines as the tray icon's XPM picture: converted into whole ARGB pixels or refused.
#include <cstdint>

#include "platform/tray/argb_pixmap.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/xpm_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::XpmLines xpm(data, size);
  const platform::ArgbPixmap pixmap = platform::ArgbPixmapFromXpm(xpm.Lines());
  if (pixmap.empty()) {
    FUZZ_CHECK(pixmap.bytes.empty());
    return 0;
  }
  FUZZ_CHECK(pixmap.bytes.size() == static_cast<std::size_t>(pixmap.width) * pixmap.height * 4);
  for (std::size_t i = 0; i < pixmap.bytes.size(); i += 4)
    FUZZ_CHECK(pixmap.bytes[i] == 0 || pixmap.bytes[i] == 0xFF);
  FUZZ_CHECK(xpm.Lines().size() >= 1 + static_cast<std::size_t>(pixmap.height));
  return 0;
}
