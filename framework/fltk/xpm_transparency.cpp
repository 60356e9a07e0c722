#include "framework/fltk/xpm_transparency.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace fw::fltk {
namespace {

bool Space(char c) {
  return c == ' ' || c == '\t';
}

// The colour line with the value of its "c" key written "#None" when that value is "None"
// (in any case); empty when there is nothing to change. A colour line is the pixel's
// characters, then pairs of a key and a value.
std::string Rewritten(const char* line, int perPixel) {
  if (std::strlen(line) < static_cast<std::size_t>(perPixel)) return "";
  const std::string text = line;
  std::size_t i = static_cast<std::size_t>(perPixel);
  while (true) {
    while (i < text.size() && Space(text[i])) ++i;
    const std::size_t key = i;
    while (i < text.size() && !Space(text[i])) ++i;
    const std::size_t keyEnd = i;
    while (i < text.size() && Space(text[i])) ++i;
    const std::size_t value = i;
    while (i < text.size() && !Space(text[i])) ++i;
    if (value == i) return "";
    if (text.compare(key, keyEnd - key, "c") == 0 && i - value == 4 &&
        strncasecmp(text.c_str() + value, "none", 4) == 0)
      return text.substr(0, value) + '#' + text.substr(value);
  }
}

}  // namespace

LocalTransparencyXpm::LocalTransparencyXpm(Xpm source) {
  if (source == nullptr || source[0] == nullptr) return;
  int width = 0, height = 0, colours = 0, perPixel = 0;
  if (std::sscanf(source[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 || width <= 0 ||
      height <= 0 || colours <= 0 || colours > 4096 || perPixel < 1 || perPixel > 4)
    return;
  std::vector<std::string> rewritten(static_cast<std::size_t>(colours));
  bool any = false;
  for (int c = 0; c < colours; ++c) {
    if (source[1 + c] == nullptr) return;
    rewritten[c] = Rewritten(source[1 + c], perPixel);
    any = any || !rewritten[c].empty();
  }
  if (!any) return;
  colours_ = std::move(rewritten);
  lines_.reserve(1 + colours_.size() + static_cast<std::size_t>(height));
  lines_.push_back(source[0]);
  for (int c = 0; c < colours; ++c)
    lines_.push_back(colours_[c].empty() ? source[1 + c] : colours_[c].c_str());
  for (int y = 0; y < height; ++y) {
    if (source[1 + colours + y] == nullptr) {
      lines_.clear();
      colours_.clear();
      return;
    }
    lines_.push_back(source[1 + colours + y]);
  }
}

}  // namespace fw::fltk
