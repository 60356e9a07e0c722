/*
 * Merges explicit entries with changes of watched values, found by polling their probes, into one
 * ordered list.
 */
#include "platform/fake/trace.h"

#include <utility>

namespace platform::fake {

void Trace::Add(std::string entry) {
  // Changes go in first, so they precede the entry that brought them to light.
  Sync();
  entries_.push_back(std::move(entry));
}

void Trace::Watch(std::string name, std::function<std::string()> probe) {
  std::string now = probe();
  watches_.push_back({std::move(name), std::move(probe), std::move(now)});
}

void Trace::Sync() {
  for (Watched& w : watches_) {
    std::string now = w.probe();
    // A value that changed and returned between two polls leaves no entry.
    if (now == w.last) continue;
    entries_.push_back(w.name + " " + now);
    w.last = std::move(now);
  }
}

std::vector<std::string> Trace::Take() {
  Sync();
  std::vector<std::string> out;
  out.swap(entries_);
  return out;
}

std::vector<std::string> Trace::With(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const std::string& e : entries_)
    if (std::string_view(e).substr(0, prefix.size()) == prefix) out.push_back(e);
  return out;
}

}  // namespace platform::fake
