#pragma once
// The words of one scenario script line, and the numbers in them. Internal to the parser.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::script {

// Thrown by the parser's helpers; ParseScenario turns it into its "line N: ..." message.
struct ScriptError {
  std::string message;
};

struct Token {
  std::string text;
  bool quoted = false;  // written as "a name"
};

using Tokens = std::vector<Token>;

// Script text as messages show it: its first kShownChars characters (then "..."), with
// control characters, invalid UTF-8, '"' and '\\' written as C escapes, so a damaged
// script can neither flood the terminal nor write to it.
std::string Shown(std::string_view text);
inline constexpr std::size_t kShownChars = 40;

// Shown(text) in double quotes.
std::string Quote(std::string_view text);

// Splits one line into words and quoted names, stopping at a '#' outside quotes. Throws
// ScriptError for a quote that is not closed or not set off by blanks.
Tokens Tokenize(std::string_view line);

// Decimal digits, or hexadecimal after "0x", with an optional leading minus; nothing for
// any other text or a magnitude beyond 63 bits.
std::optional<std::int64_t> ParseInteger(std::string_view text);

}  // namespace platform::script
