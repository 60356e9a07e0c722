#include "platform/sound/pulse_connection.h"

#include <pulse/proplist.h>

#include <algorithm>
#include <utility>

namespace platform::sound {

PulseConnection::PulseConnection(ConnectionSettings settings)
    : settings_(std::move(settings)), mainloop_(pa_threaded_mainloop_new()) {}

PulseConnection::~PulseConnection() {
  if (mainloop_ == nullptr) return;
  Lock();
  DropContext();
  Unlock();
  if (started_) pa_threaded_mainloop_stop(mainloop_);
  pa_threaded_mainloop_free(mainloop_);
}

void PulseConnection::OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
  auto* timer = static_cast<Timer*>(userdata);
  timer->expired = true;
  pa_threaded_mainloop_signal(timer->mainloop, 0);
}

void PulseConnection::OnContextState(pa_context*, void* userdata) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

pa_context* PulseConnection::Ready() {
  if (mainloop_ == nullptr) return nullptr;
  // The audio thread starts with the first cue, so a player that never plays
  // costs nothing.
  if (!started_) {
    if (pa_threaded_mainloop_start(mainloop_) < 0) return nullptr;
    started_ = true;
  }
  const pa_usec_t now = pa_rtclock_now();
  if (context_ != nullptr) {
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) {
      lastAttemptFailed_ = false;
      failedAttempts_ = 0;
      return context_;
    }
    if (PA_CONTEXT_IS_GOOD(state) && now - attemptStart_ < kAbandonUsec) return nullptr;
    DropContext();
  }
  if (lastAttemptFailed_ && now - attemptStart_ < RetryWait()) return nullptr;
  if (!StartAttempt()) return nullptr;
  WaitFor(
      [this] {
        return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
               pa_context_get_state(context_) == PA_CONTEXT_READY;
      },
      settings_.connectTimeoutUsec);
  const pa_context_state_t state = pa_context_get_state(context_);
  if (state == PA_CONTEXT_READY) {
    lastAttemptFailed_ = false;
    failedAttempts_ = 0;
    return context_;
  }
  if (!PA_CONTEXT_IS_GOOD(state)) DropContext();
  return nullptr;
}

bool PulseConnection::MayBeReady() const {
  if (mainloop_ == nullptr) return false;
  if (context_ != nullptr || !lastAttemptFailed_) return true;
  return pa_rtclock_now() - attemptStart_ >= RetryWait();
}

pa_usec_t PulseConnection::RetryWait() const {
  const pa_usec_t base = settings_.retryIntervalUsec;
  if (base >= kMaxRetryUsec) return base;
  const unsigned doublings = failedAttempts_ > 1 ? std::min(failedAttempts_ - 1, 5u) : 0u;
  return std::min(base << doublings, kMaxRetryUsec);
}

bool PulseConnection::StartAttempt() {
  attemptStart_ = pa_rtclock_now();
  lastAttemptFailed_ = true;  // Until the context is seen ready.
  ++failedAttempts_;
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, settings_.clientName.c_str());
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "quorvane");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(mainloop_),
                                          settings_.clientName.c_str(), props);
  pa_proplist_free(props);
  if (context_ == nullptr) return false;
  pa_context_set_state_callback(context_, &OnContextState, mainloop_);
  // Never start a server of our own: a desktop without one stays silent.
  const char* server = settings_.server.empty() ? nullptr : settings_.server.c_str();
  if (pa_context_connect(context_, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    DropContext();
    return false;
  }
  return true;
}

void PulseConnection::DropContext() {
  if (context_ == nullptr) return;
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

}  // namespace platform::sound
