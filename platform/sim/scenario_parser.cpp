/*
 * Turns script text into a Scenario in one pass from top to bottom. ParseScenario cuts the text
 * into lines and hands each to a Parser, which splits it into words, checks it against what
 * earlier lines left behind (last time, connections so far, a repeat) and appends an event.
 * Connection names are resolved to slot numbers here, so later events carry only an index. A
 * helper that finds a fault throws ScriptError, and the loop adds the line number. The result is
 * stored only after the last line has passed.
 */
#include <algorithm>
#include <climits>
#include <utility>

#include "platform/dialup.h"
#include "platform/sim/scenario.h"
#include "platform/sim/script_words.h"
#include "platform/sim/state_names.h"

namespace platform {
namespace {

using script::ParseInteger;
using script::Quote;
using script::ScriptError;
using script::Shown;
using script::Token;
using script::Tokenize;
using script::Tokens;

// The minus sign is refused before parsing, because "-0" would otherwise come through as a plain
// 0. Hexadecimal is accepted, so "0x10" gives 16.
std::uint64_t Unsigned(std::string_view text, std::uint64_t max, const std::string& what) {
  std::optional<std::int64_t> value = text.starts_with('-') ? std::nullopt : ParseInteger(text);
  if (!value || static_cast<std::uint64_t>(*value) > max) {
    throw ScriptError{"bad " + what + " " + Quote(text) + " (a whole number up to " + std::to_string(max) +
                      " expected)"};
  }
  // ParseInteger returned no negative number here, so the cast keeps the value.
  return static_cast<std::uint64_t>(*value);
}

// The 32-bit limit given to Unsigned is what makes the narrowing cast lossless.
std::uint32_t ResultCode(std::string_view text) {
  std::uint64_t code = Unsigned(text, 0xFFFF'FFFF, "result code");
  if (code == 0) throw ScriptError{"an injected result must not be 0 (0 is success)"};
  return static_cast<std::uint32_t>(code);
}

// Holds the state that one script's lines share, so each script needs a fresh Parser and its lines
// in order. Once Line has thrown, the object may be half updated: lastAtMs_, for example, can
// already have moved on without its event being stored.
class Parser {
 public:
  void Line(int number, std::string_view text) {
    Tokens tokens = Tokenize(text);
    if (tokens.empty()) return;
    // This check comes after the one for empty lines, so comments and blank lines may still follow
    // "repeat".
    if (repeatLine_ != 0)
      throw ScriptError{"nothing may follow \"repeat\" (line " + std::to_string(repeatLine_) + ")"};
    const Token& first = tokens.front();
    // A quoted word is a name and never a keyword, hence the test of the flag along with the text.
    if (!first.quoted && first.text == "repeat") return Repeat(number, tokens);
    if (first.quoted || first.text != "at") {
      throw ScriptError{"expected \"at <ms> <command>\" or \"repeat <ms>\", got " + Quote(first.text)};
    }
    if (tokens.size() < 3) throw ScriptError{"\"at\" needs a time and a command"};
    ScenarioEvent event;
    event.line = number;
    event.atMs = Unsigned(tokens[1].text, kScenarioMaxMs, "time");
    // Equal times pass, and such events keep their script order. The built-in demo relies on this:
    // its "connect" and first "state" are both at 1000.
    if (event.atMs < lastAtMs_) {
      throw ScriptError{"time " + Shown(tokens[1].text) + " is earlier than the line before (" +
                        std::to_string(lastAtMs_) + ")"};
    }
    lastAtMs_ = event.atMs;
    // The size check above guarantees at least one word here, which Command needs for its front().
    Command(Tokens(tokens.begin() + 2, tokens.end()), &event);
    scenario_.events.push_back(std::move(event));
  }

  // Moves the scenario out, so it must be the last call on the parser.
  Scenario Finish() {
    scenario_.slots = slots_.size();
    return std::move(scenario_);
  }

 private:
  struct Slot {
    std::string name;
    // Line on which the connection was dropped. Lines are numbered from 1, which leaves 0 free to
    // mean not dropped.
    int droppedOn = 0;
  };

  void Repeat(int number, const Tokens& tokens) {
    if (tokens.size() != 2 || tokens[1].quoted) throw ScriptError{"\"repeat\" needs one length in ms"};
    std::uint64_t length = Unsigned(tokens[1].text, kScenarioMaxMs, "length");
    // The cycle must have a positive length: with 0, SimulatedLine::Advance would find the cycle's
    // end due again at the same moment and never leave its loop. In a script without events, any
    // length from 1 up will do.
    if (length == 0 || (!scenario_.events.empty() && length <= lastAtMs_)) {
      throw ScriptError{"repeat " + Shown(tokens[1].text) + " must be later than the last event (at " +
                        std::to_string(lastAtMs_) + ")"};
    }
    scenario_.repeatMs = length;
    repeatLine_ = number;
  }

  // Takes its own copy of the words and strips it down: first the verb goes, then Connection
  // removes a trailing name, and what is left are the operands.
  void Command(Tokens args, ScenarioEvent* event) {
    const Token verb = args.front();
    args.erase(args.begin());
    if (verb.quoted) throw ScriptError{"expected a command, got the name " + Quote(verb.text)};
    // These two return early because they do not refer to an existing connection, which Connection
    // would insist on.
    if (verb.text == "connect") return Connect(args, event);
    if (verb.text == "inject") return Inject(args, event);
    if (verb.text == "state") {
      event->op = ScenarioOp::kState;
    } else if (verb.text == "rate") {
      event->op = ScenarioOp::kRate;
    } else if (verb.text == "burst") {
      event->op = ScenarioOp::kBurst;
    } else if (verb.text == "drop") {
      event->op = ScenarioOp::kDrop;
    } else {
      throw ScriptError{"unknown command " + Quote(verb.text)};
    }
    event->slot = Connection(verb.text, &args);
    // Connection took a name only from the last place, so a quoted word still here stands too
    // early, as in: state "Demo ISP" CONNECTED.
    for (const Token& arg : args) {
      if (arg.quoted) throw ScriptError{"the connection name must come last in " + Quote(verb.text)};
    }
    if (event->op == ScenarioOp::kState) return State(args, event);
    if (event->op == ScenarioOp::kDrop) {
      if (!args.empty()) throw ScriptError{"\"drop\" takes no arguments besides a name"};
      // Recorded while parsing so that Connection can refuse later lines that refer to this slot.
      slots_[event->slot].droppedOn = event->line;
      return;
    }
    Amounts(verb.text, args, event);
  }

  void Connect(const Tokens& args, ScenarioEvent* event) {
    if (args.size() != 1 || !args[0].quoted) throw ScriptError{"\"connect\" needs one name in double quotes"};
    if (args[0].text.empty()) throw ScriptError{"the connection name is empty"};
    if (args[0].text.size() > RAS_MaxEntryName) {
      throw ScriptError{"the connection name is longer than " + std::to_string(RAS_MaxEntryName) +
                        " characters"};
    }
    event->op = ScenarioOp::kConnect;
    event->name = args[0].text;
    // The slot is the index the new entry is about to get: 0 for the first "connect", 1 for the
    // second. A repeated name gets a slot of its own.
    event->slot = slots_.size();
    slots_.push_back({event->name, 0});
  }

  // Takes a trailing connection name off the arguments and finds the connection it means.
  std::size_t Connection(const std::string& verb, Tokens* args) {
    // One past the last index stands for "not found" until a match replaces it.
    std::size_t slot = slots_.size();
    if (!args->empty() && args->back().quoted) {
      const std::string name = args->back().text;
      args->pop_back();
      // Searching backwards finds the latest namesake: after connects "A", "B", "A", the name "A"
      // means slot 2. If that one was dropped, the check below reports it and slot 0 is not tried
      // instead.
      for (std::size_t i = slots_.size(); i-- > 0;) {
        if (slots_[i].name == name) {
          slot = i;
          break;
        }
      }
      if (slot == slots_.size()) throw ScriptError{"no connection named " + Quote(name) + " above this line"};
    } else {
      if (slots_.empty()) throw ScriptError{Quote(verb) + " before any \"connect\""};
      slot = slots_.size() - 1;
    }
    if (slots_[slot].droppedOn != 0) {
      throw ScriptError{"connection " + Quote(slots_[slot].name) + " was dropped on line " +
                        std::to_string(slots_[slot].droppedOn)};
    }
    return slot;
  }

  void State(const Tokens& args, ScenarioEvent* event) {
    if (args.size() != 1) throw ScriptError{"\"state\" needs one state name or number"};
    if (std::optional<std::int32_t> named = RasStateFromName(args[0].text)) {
      event->state = *named;
      return;
    }
    std::optional<std::int64_t> number = ParseInteger(args[0].text);
    if (!number) throw ScriptError{"unknown state " + Quote(args[0].text)};
    // Signed and unsigned spellings both fit this range: -1 and 0xFFFFFFFF end up as the same
    // state, -1.
    if (*number < INT32_MIN || *number > 0xFFFF'FFFFll) {
      throw ScriptError{"state " + Shown(args[0].text) + " does not fit in 32 bits"};
    }
    // Hexadecimal values above 0x7FFFFFFF stand for the negative states they encode.
    event->state = static_cast<std::int32_t>(static_cast<std::uint32_t>(*number));
  }

  // rate and burst: "tx=<n>", "rx=<n>", or for burst a single bare number for both.
  void Amounts(const std::string& verb, const Tokens& args, ScenarioEvent* event) {
    const bool isRate = verb == "rate";
    // A burst is a part of one second, so it cannot exceed 1000 ms.
    const std::uint64_t max = isRate ? kScenarioMaxRate : 1000;
    const std::string what = isRate ? "rate" : "burst length";
    // Only "burst" has the bare form: "burst 300" sets both directions to 300, while "rate 300"
    // falls through and is refused for its missing key.
    if (!isRate && args.size() == 1 && args[0].text.find('=') == std::string::npos) {
      event->tx = event->rx = Unsigned(args[0].text, max, what);
      return;
    }
    if (args.empty() || args.size() > 2) throw ScriptError{Quote(verb) + " needs tx=<n>, rx=<n> or both"};
    for (const Token& arg : args) {
      std::size_t eq = arg.text.find('=');
      std::string key = arg.text.substr(0, eq);
      // Points at the event field that the key selects. Without an equals sign substr returns the
      // whole word, so a bare "tx" also finds a field, and the check of eq below has to reject it.
      std::optional<std::uint64_t>* slot = key == "tx" ? &event->tx : key == "rx" ? &event->rx : nullptr;
      if (eq == std::string::npos || slot == nullptr) {
        throw ScriptError{"expected tx=<n> or rx=<n>, got " + Quote(arg.text)};
      }
      // Both fields start out empty, so a value here means the key was seen before. A key that is
      // not given stays empty, which SimulatedLine::Apply reads as "keep the previous value".
      if (slot->has_value()) throw ScriptError{Quote(key) + " given twice"};
      *slot = Unsigned(arg.text.substr(eq + 1), max, what);
    }
  }

  // Leaves the event's slot at 0 without meaning connection 0: Apply handles injections before it
  // looks at the slot.
  void Inject(const Tokens& args, ScenarioEvent* event) {
    if (args.size() != 2 || args[0].quoted || args[1].quoted) {
      throw ScriptError{"expected \"inject enum <code>\" or \"inject hangup refuse|<code>\""};
    }
    if (args[0].text == "enum") {
      event->op = ScenarioOp::kInjectEnum;
      event->code = ResultCode(args[1].text);
    } else if (args[0].text == "hangup") {
      event->op = ScenarioOp::kInjectHangUp;
      event->code = args[1].text == "refuse" ? kScenarioRefusedHangUp : ResultCode(args[1].text);
    } else {
      throw ScriptError{"cannot inject into " + Quote(args[0].text) + " (enum or hangup)"};
    }
  }

  Scenario scenario_;
  std::vector<Slot> slots_;
  std::uint64_t lastAtMs_ = 0;
  int repeatLine_ = 0;
};

}  // namespace

std::string ParseScenario(std::string_view text, Scenario* out) {
  Parser parser;
  int number = 0;
  // The end of the text closes the last line, with or without a newline. For "a\nb" (size 3) the
  // lines end at 1 and 3, and start then becomes 4 and stops the loop. Empty text counts as one
  // blank line and gives an empty scenario.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    ++number;
    try {
      parser.Line(number, text.substr(start, end - start));
    } catch (const ScriptError& error) {
      return "line " + std::to_string(number) + ": " + error.message;
    }
    start = end + 1;
  }
  *out = parser.Finish();
  return {};
}

}  // namespace platform
