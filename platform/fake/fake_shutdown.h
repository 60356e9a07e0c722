#pragma once
// A shutdown service that only counts the requests.
#include <string>

#include "platform/fake/trace.h"
#include "platform/shutdown.h"

namespace platform::fake {

class FakeShutdown : public ShutdownService {
 public:
  explicit FakeShutdown(Trace* trace = nullptr) : trace_(trace) {}
  int Calls() const { return calls_; }
  // What the requests answer; the monitor ignores it.
  ShutdownResult result;

  ShutdownResult RequestShutdown() override {
    ++calls_;
    if (trace_) trace_->Add("shutdown");
    return result;
  }

 private:
  Trace* trace_;
  int calls_ = 0;
};

}  // namespace platform::fake
