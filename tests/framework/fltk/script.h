#pragma once
// Test steps run from FLTK timeouts. A pop-up menu or a message box runs a nested loop
// inside one of our handlers, where the test's own waiting loop is suspended; FLTK's
// timeouts still fire there, so steps driven by them can act on the nested loop.
#include <deque>
#include <functional>

namespace fltk_test {

class Script {
 public:
  Script() = default;
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // Once ready() holds, act() runs; steps run in order, each at most once.
  Script& Then(std::function<bool()> ready, std::function<void()> act);
  Script& Do(std::function<void()> act) {
    return Then([] { return true; }, std::move(act));
  }
  void Start();
  bool Finished() const { return steps_.empty(); }

 private:
  static void Tick(void* self);
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  std::deque<Step> steps_;
};

}  // namespace fltk_test
