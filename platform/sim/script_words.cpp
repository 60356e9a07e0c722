/*
 * Splits script lines into words, reads numbers, and prepares script text for error messages.
 * Tokenize and ParseInteger serve the parser on the way in; Shown and Quote serve the messages on
 * the way out, and Tokenize itself uses Quote when it throws. The functions keep no state between
 * calls.
 */
#include "platform/sim/script_words.h"

#include <charconv>
#include <climits>

namespace platform::script {

namespace {

// The length of the valid UTF-8 sequence of a printable character at the start of text,
// or 0 (C1 controls, overlong forms, surrogates and values past U+10FFFF are invalid).
std::size_t PrintableSequence(std::string_view text) {
  // Goes through unsigned char because a plain char may be signed, and bytes from 0x80 up would
  // then compare as negative. The text must not be empty.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(0);
  std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
  if (length == 0 || lead > 0xf4 || text.size() < length) return 0;
  // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for lengths 2, 3 and 4. The bytes
  // C3 A9 give 3, then 3 << 6 | 0x29 = 0xE9.
  std::uint32_t value = lead & (0x3f >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    value = value << 6 | (byte(i) & 0x3f);
  }
  // Smallest value accepted per length. For two bytes it is 0xA0 and not 0x80, which shuts out the
  // C1 controls as well as overlong forms.
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0xa0, 0x800, 0x10000};
  if (value < kSmallest[length] || (value >= 0xd800 && value <= 0xdfff) || value > 0x10ffff) return 0;
  return length;
}

}  // namespace

std::string Shown(std::string_view text) {
  std::string shown;
  std::size_t chars = 0, i = 0;
  for (; i < text.size() && chars < kShownChars; ++chars) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else if (std::size_t length = PrintableSequence(text.substr(i)); length != 0) {
      shown += text.substr(i, length);
      i += length;
      // Skips the single-byte step below, but the loop still counts the sequence as one character.
      continue;
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
    ++i;
  }
  if (i < text.size()) shown += "...";
  return shown;
}

std::string Quote(std::string_view text) {
  // Built by appending: GCC 12 at -O3 gives a false -Wrestrict for "\"" + std::string(...).
  std::string quoted;
  quoted += '"';
  quoted += Shown(text);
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
      // Names have no escapes, so the next quote ends the name, and a '#' before it belongs to the
      // name.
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
  // from_chars takes no sign for an unsigned type and stops at the first foreign character, so
  // "--5", "+5" and "12ms" are refused. A lone "0x" leaves no digits and fails too.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // This bound makes both the cast and the negation below free of overflow.
  if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

}  // namespace platform::script
