/*
 * Logs each cue start with its time and screen contents, then lets a waiting cue block for its
 * configured length, the same length CutShort uses to judge overlaps.
 */
#include "platform/fake/recording_cue_player.h"

#include <algorithm>

namespace platform::fake {

unsigned RecordingCuePlayer::Length(std::string_view name) const {
  auto it = lengths_.find(name);
  return it == lengths_.end() ? defaultLength : it->second;
}

std::vector<std::string> RecordingCuePlayer::Names() const {
  std::vector<std::string> out;
  for (const Start& s : starts_) out.push_back(s.name);
  return out;
}

int RecordingCuePlayer::Count(std::string_view name) const {
  return static_cast<int>(
      std::count_if(starts_.begin(), starts_.end(), [&](const Start& s) { return s.name == name; }));
}

bool RecordingCuePlayer::CutShort(std::size_t i) const {
  if (i + 1 >= starts_.size()) return false;
  // With a length of 300, a start at 0 is cut by one at 200 but not by one at 300.
  return starts_[i + 1].at < starts_[i].at + Length(starts_[i].name);
}

void RecordingCuePlayer::Play(const char* fileName, bool wait) {
  Start s{fileName ? fileName : "", wait, clock ? clock() : 0, {}};
  if (capture) s.shown = capture();
  if (trace_) trace_->Add("cue " + s.name + (wait ? " wait" : ""));
  const unsigned length = Length(s.name);
  starts_.push_back(std::move(s));
  // Blocking comes last so that cues started meanwhile are recorded after this one.
  if (wait && block) block(length);
}

}  // namespace platform::fake
