// The scale factor from any QUORVANE_SCALE, X resources and GDK_SCALE (the input's first
// byte says which are set; their texts follow, NUL-separated), checked against the rule
// written out again the long way: QUORVANE_SCALE when set to something, 1 with a one-line
// warning when it is not a whole number from 1 to 8; else the last Xft.dpi; else GDK_SCALE.
// The fit to a screen comes from the last bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/fltk/scale.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using fw::fltk::kMaxScale;

std::string_view Blankless(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Digits alone, leading zeros allowed, worth 1 to kMaxScale.
std::optional<int> Factor(std::string_view text) {
  text = Blankless(text);
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() != 1 || text[0] < '1' || text[0] - '0' > kMaxScale) return std::nullopt;
  return text[0] - '0';
}

// The value text of the last line naming Xft.dpi before its colon, if any.
std::optional<std::string_view> LastDpiText(std::string_view resources) {
  std::optional<std::string_view> last;
  std::size_t start = 0;
  while (start <= resources.size()) {
    const std::size_t eol = resources.find('\n', start);
    const std::string_view line =
        resources.substr(start, eol == std::string_view::npos ? std::string_view::npos : eol - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && Blankless(line.substr(0, colon)) == "Xft.dpi")
      last = Blankless(line.substr(colon + 1));
    if (eol == std::string_view::npos) break;
    start = eol + 1;
  }
  return last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::uint8_t which = in.Byte();
  std::vector<std::string> texts(3);
  const std::string rest = in.Rest();
  std::size_t field = 0;
  for (char c : rest) {
    if (c == '\0' && field < 2)
      ++field;
    else
      texts[field] += c;
  }
  fw::fltk::ScaleSettings settings;
  if (which & 1) settings.quorvaneScale = texts[0];
  if (which & 2) settings.resources = texts[1];
  if (which & 4) settings.gdkScale = texts[2];
  const fw::fltk::ScaleChoice choice = fw::fltk::ChooseScale(settings);

  FUZZ_CHECK(choice.scale >= 1 && choice.scale <= kMaxScale);
  for (char c : choice.warning) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  const bool userSet = settings.quorvaneScale && !Blankless(*settings.quorvaneScale).empty();
  const std::optional<std::string_view> dpiText =
      settings.resources ? LastDpiText(*settings.resources) : std::nullopt;
  const std::optional<double> dpi = settings.resources ? fw::fltk::XftDpi(*settings.resources) : std::nullopt;
  FUZZ_CHECK(dpi.has_value() == dpiText.has_value());
  if (dpi) FUZZ_CHECK(*dpi == 0 || (*dpi > 0 && *dpi <= 96.0 * kMaxScale));
  if (userSet) {
    const std::optional<int> factor = Factor(*settings.quorvaneScale);
    FUZZ_CHECK(choice.scale == factor.value_or(1));
    FUZZ_CHECK(choice.warning.empty() == factor.has_value());
  } else {
    FUZZ_CHECK(choice.warning.empty());
    if (dpi) {
      FUZZ_CHECK(choice.scale == (*dpi >= 240 ? 3 : *dpi >= 144 ? 2 : 1));
      // Plain whole numbers read as themselves.
      const std::optional<int> whole =
          dpiText->size() <= 3 && !dpiText->empty() &&
                  dpiText->find_first_not_of("0123456789") == std::string_view::npos
              ? std::optional<int>(std::stoi(std::string(*dpiText)))
              : std::nullopt;
      if (whole) FUZZ_CHECK(*dpi == (*whole > 0 && *whole <= 96 * kMaxScale ? *whole : 0));
    } else {
      FUZZ_CHECK(choice.scale == (settings.gdkScale ? Factor(*settings.gdkScale).value_or(1) : 1));
    }
  }

  // The fit: never above what was asked, never below 1, and fitting unless it is 1.
  const int wanted = 1 + static_cast<int>(which >> 5);  // 1 to 8
  const int screenW = static_cast<int>(size > 1 ? data[size - 1] << 4 : 0) + which + 200;
  const int screenH = static_cast<int>(size * 7 % 3000) + 100;
  const fw::FrameExtents frame{which & 7, (which >> 1) & 7, (which & 3) * 9, which & 5};
  const int fit = fw::fltk::FittingScale(wanted, 289, 138, frame, screenW, screenH);
  FUZZ_CHECK(fit >= 1 && fit <= wanted);
  if (fit > 1) FUZZ_CHECK(289 * fit + frame.left + frame.right <= screenW);
  if (fit > 1) FUZZ_CHECK(138 * fit + frame.top + frame.bottom <= screenH);
  if (fit < wanted)
    FUZZ_CHECK(289 * (fit + 1) + frame.left + frame.right > screenW ||
               138 * (fit + 1) + frame.top + frame.bottom > screenH);
  return 0;
}
