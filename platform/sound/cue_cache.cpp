#include "platform/sound/cue_cache.h"

#include <unistd.h>

namespace platform::sound {

bool CueCache::Matches(const Entry& entry, const std::string& name, const struct stat& info) {
  return entry.name == name && entry.device == info.st_dev && entry.inode == info.st_ino &&
         entry.size == info.st_size && entry.modified.tv_sec == info.st_mtim.tv_sec &&
         entry.modified.tv_nsec == info.st_mtim.tv_nsec;
}

std::shared_ptr<const DecodedCue> CueCache::Load(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') return nullptr;
  const std::string name(fileName);
  // A cached cue is checked by name alone, one system call instead of three: stat never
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
  auto cue = DecodeCue(fd, info);
  close(fd);
  // Damaged files are not remembered: they are cheap to reject again, and a
  // file being written at this moment may be complete next time.
  if (cue) Remember(Entry{name, info.st_dev, info.st_ino, info.st_size, info.st_mtim, cue});
  return cue;
}

void CueCache::Remember(Entry entry) {
  entries_.remove_if([&](const Entry& old) { return old.name == entry.name; });
  if (entry.cue->samples.size() > kMaxCachedSamples) return;
  entries_.push_front(std::move(entry));
  if (entries_.size() > kMaxEntries) entries_.pop_back();
}

}  // namespace platform::sound
