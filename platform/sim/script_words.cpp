#include "platform/sim/script_words.h"

#include <charconv>
#include <climits>

namespace platform::script {

std::string Quote(std::string_view text) {
  // Built by appending: GCC 12 at -O3 gives a false -Wrestrict for "\"" + std::string(...).
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

Tokens Tokenize(std::string_view line) {
  Tokens tokens;
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    if (blank(line[i])) {
      ++i;
    } else if (line[i] == '#') {
      break;
    } else if (line[i] == '"') {
      std::size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) throw ScriptError{"missing closing quote"};
      tokens.push_back({std::string(line.substr(i + 1, end - i - 1)), true});
      i = end + 1;
      if (i < line.size() && !blank(line[i]) && line[i] != '#') {
        throw ScriptError{"a blank must follow the closing quote"};
      }
    } else {
      std::size_t start = i;
      while (i < line.size() && !blank(line[i]) && line[i] != '#') {
        if (line[i] == '"')
          throw ScriptError{"unexpected quote inside " + Quote(line.substr(start, i - start))};
        ++i;
      }
      tokens.push_back({std::string(line.substr(start, i - start)), false});
    }
  }
  return tokens;
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

}  // namespace platform::script
