#pragma once
// Keeps the few cues a program plays decoded in memory, so that a click every
// 70 ms costs one open and fstat instead of a decode.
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
  // null when the file is missing or cannot be played. A cached cue is reused only
  // while the file keeps its identity, size and modification time, so a replaced
  // or edited file is decoded again.
  std::shared_ptr<const DecodedCue> Load(const char* fileName);

 private:
  struct Entry {
    std::string name;
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
    std::shared_ptr<const DecodedCue> cue;
  };

  static bool Matches(const Entry& entry, const std::string& name, const struct stat& info);
  void Remember(Entry entry);

  // The program names eight cues; a few more leave room for edits in between.
  static constexpr std::size_t kMaxEntries = 12;
  // Large cues are played but not kept.
  static constexpr std::size_t kMaxCachedSamples = std::size_t{1} << 20;

  std::list<Entry> entries_;  // Most recently used first.
};

}  // namespace platform::sound
