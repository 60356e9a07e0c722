#pragma once
// A cue player that records every start instead of playing it. A waiting cue blocks
// virtual time for its length through `block` (a host's Sleep), so ticks fall due while
// it "plays" exactly as with a real sound; `capture` can take what the screen shows at the
// moment each cue starts.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cues.h"
#include "platform/fake/trace.h"

namespace platform::fake {

class RecordingCuePlayer : public CuePlayer {
 public:
  struct Start {
    std::string name;
    bool wait;
    std::uint64_t at;                // virtual time of the start
    std::vector<std::string> shown;  // what `capture` returned then
  };

  explicit RecordingCuePlayer(Trace* trace = nullptr) : trace_(trace) {}

  std::function<std::uint64_t()> clock;
  std::function<void(unsigned ms)> block;
  std::function<std::vector<std::string>()> capture;

  // How long each cue lasts, in milliseconds.
  void SetLength(std::string name, unsigned ms) { lengths_[std::move(name)] = ms; }
  unsigned Length(std::string_view name) const;
  unsigned defaultLength = 300;

  const std::vector<Start>& Starts() const { return starts_; }
  std::vector<std::string> Names() const;
  int Count(std::string_view name) const;
  // Whether the i-th cue was cut off by the next start before it had played to its end.
  bool CutShort(std::size_t i) const;
  void Clear() { starts_.clear(); }

  // CuePlayer
  void Play(const char* fileName, bool wait) override;

 private:
  Trace* trace_;
  std::map<std::string, unsigned, std::less<>> lengths_;
  std::vector<Start> starts_;
};

}  // namespace platform::fake
