#pragma once
// One ordered record of what the fakes saw, so a test can compare a whole sequence: cues,
// hang-ups, shutdown requests, and the changes of any watched value (a status text, the
// set of running timers) at the moments something else is recorded.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fake {

class Trace {
 public:
  // Records `entry`, after recording every watched value that changed since last seen.
  void Add(std::string entry);
  // Watches a value; its changes are recorded as "<name> <value>". The value it has now
  // is taken as seen, so registering records nothing. Values that changed between two
  // records are noted in the order the watches were registered.
  void Watch(std::string name, std::function<std::string()> probe);
  // Records the watched values that changed, without adding anything else.
  void Sync();

  const std::vector<std::string>& Entries() const { return entries_; }
  // The entries recorded so far; the trace is empty afterwards.
  std::vector<std::string> Take();
  void Clear() { entries_.clear(); }
  // The entries that start with `prefix`, in order.
  std::vector<std::string> With(std::string_view prefix) const;

 private:
  struct Watched {
    std::string name;
    std::function<std::string()> probe;
    std::string last;
  };
  std::vector<Watched> watches_;
  std::vector<std::string> entries_;
};

}  // namespace platform::fake
