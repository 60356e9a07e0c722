#include "tests/framework/fltk/script.h"

#include <FL/Fl.H>

namespace fltk_test {

Script::~Script() {
  Fl::remove_timeout(Tick, this);
}

Script& Script::Then(std::function<bool()> ready, std::function<void()> act) {
  steps_.push_back({std::move(ready), std::move(act)});
  return *this;
}

void Script::Start() {
  Fl::add_timeout(0.0, Tick, this);
}

void Script::Tick(void* self) {
  auto* script = static_cast<Script*>(self);
  if (script->steps_.empty()) return;
  // Arm the next look first: the step may enter a nested loop of its own.
  Fl::add_timeout(0.01, Tick, self);
  if (!script->steps_.front().ready()) return;
  Step step = std::move(script->steps_.front());
  script->steps_.pop_front();
  step.act();
}

}  // namespace fltk_test
