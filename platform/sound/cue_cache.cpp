#include "platform/sound/cue_cache.h"

#include <unistd.h>

namespace platform::sound {

bool CueCache::Matches(const Entry& entry, const std::string& name, const struct stat& info) {
  return entry.name == name && entry.device == info.st_dev && entry.inode == info.st_ino &&
         entry.size == info.st_size && entry.modified.tv_sec == info.st_mtim.tv_sec &&
         entry.modified.tv_nsec == info.st_mtim.tv_nsec;
}

bool CueCache::Long(const Entry& entry) {
  return entry.cue && entry.cue->samples.size() > kMaxShortSamples;
}

std::shared_ptr<const DecodedCue> CueCache::Load(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') return nullptr;
  const std::string name(fileName);
  // A known file is checked by name alone, one system call instead of three: stat never
  // opens the file, so a FIFO named like a cue cannot block here either.
  struct stat named {};
  if (stat(fileName, &named) == 0 && S_ISREG(named.st_mode)) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (Matches(*it, name, named)) {
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().cue;
      }
    }
  }
  struct stat info {};
  const int fd = OpenCueFile(fileName, &info);
  if (fd < 0) return nullptr;
  ++decodes_;
  auto cue = DecodeCue(fd, info);
  close(fd);
  // A file being written at this moment is refused now and decoded again once it has
  // grown: its size or modification time changes with every write.
  Remember(Entry{name, info.st_dev, info.st_ino, info.st_size, info.st_mtim, cue});
  return cue;
}

void CueCache::Remember(Entry entry) {
  const bool isLong = Long(entry);
  entries_.remove_if([&](const Entry& old) { return old.name == entry.name || (isLong && Long(old)); });
  entries_.push_front(std::move(entry));
  if (entries_.size() > kMaxEntries) entries_.pop_back();
}

}  // namespace platform::sound
