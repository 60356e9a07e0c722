#pragma once
// Keeps the few cues a program plays decoded in memory, so that a click every
// 70 ms costs one stat instead of a decode.
#include <sys/stat.h>

#include <cstddef>
#include <list>
#include <memory>
#include <string>

#include "platform/sound/cue_decoder.h"

namespace platform::sound {

class CueCache {
 public:
  // Returns the decoded cue for fileName (relative to the current directory), or
  // null when the file is missing or cannot be played. Each file is decoded once for
  // as long as it keeps its device, inode, size and modification time, whether it
  // decoded, was refused or is long: a damaged or long cue played at every tick costs
  // a stat, not a decode. A replaced or edited file is decoded again.
  std::shared_ptr<const DecodedCue> Load(const char* fileName);

  // How many files have been decoded so far.
  std::size_t Decodes() const { return decodes_; }

 private:
  struct Entry {
    std::string name;
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
    std::shared_ptr<const DecodedCue> cue;  // null for a refused file
  };

  static bool Matches(const Entry& entry, const std::string& name, const struct stat& info);
  static bool Long(const Entry& entry);
  void Remember(Entry entry);

  // The program names eight cues; a few more leave room for edits in between.
  static constexpr std::size_t kMaxEntries = 12;
  // Cues up to this length are kept freely; of longer ones only the one loaded last
  // is kept, so memory holds at most one of them.
  static constexpr std::size_t kMaxShortSamples = std::size_t{1} << 20;

  std::list<Entry> entries_;  // Most recently used first.
  std::size_t decodes_ = 0;
};

}  // namespace platform::sound
