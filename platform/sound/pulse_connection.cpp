#include "platform/sound/pulse_connection.h"

#include <pulse/proplist.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace platform::sound {

PulseConnection::PulseConnection(ConnectionSettings settings)
    : settings_(std::move(settings)), mainloop_(pa_mainloop_new()) {}

PulseConnection::~PulseConnection() {
  StopService();
  if (mainloop_ == nullptr) return;
  Lock();
  DropContext();
  Unlock();
  pa_mainloop_free(mainloop_);
}

void PulseConnection::OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
  *static_cast<bool*>(userdata) = true;
}

void PulseConnection::OnContextState(pa_context*, void*) {}

void PulseConnection::OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
  auto* self = static_cast<PulseConnection*>(userdata);
  self->serverInfoAnswered_ = true;
  // PipeWire's pulse server names itself "PulseAudio (on PipeWire x.y.z)".
  self->playsEveryWrite_ = info != nullptr && info->server_name != nullptr &&
                           std::strstr(info->server_name, "PipeWire") == nullptr;
}

pa_context* PulseConnection::Ready() {
  if (mainloop_ == nullptr) return nullptr;
  const pa_usec_t now = pa_rtclock_now();
  if (context_ != nullptr) {
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) {
      // An attempt that came up after its connect wait asks now.
      if (lastAttemptFailed_) AskServerKind();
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
    AskServerKind();
    return context_;
  }
  if (!PA_CONTEXT_IS_GOOD(state)) DropContext();
  return nullptr;
}

void PulseConnection::AskServerKind() {
  // One round trip per connection, waited for briefly so that the first stream is set up
  // for its server; unanswered, cues are drained as any server plays them.
  playsEveryWrite_ = serverInfoAnswered_ = false;
  pa_operation* operation = pa_context_get_server_info(context_, &OnServerInfo, this);
  if (operation == nullptr) return;
  WaitFor([this] { return serverInfoAnswered_; }, settings_.connectTimeoutUsec);
  // Left unanswered, the library drops the callback with the operation.
  if (!serverInfoAnswered_) pa_operation_cancel(operation);
  pa_operation_unref(operation);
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

void PulseConnection::Pump() {
  if (mainloop_ == nullptr) return;
  // The first round sends what was queued and takes in what had arrived; what that
  // dispatched may queue more. A few rounds at most: none of them waits.
  for (int round = 0; round < 4; ++round) {
    if (pa_mainloop_iterate(mainloop_, 0, nullptr) <= 0) break;
  }
}

bool PulseConnection::StartAttempt() {
  attemptStart_ = pa_rtclock_now();
  lastAttemptFailed_ = true;  // Until the context is seen ready.
  ++failedAttempts_;
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, settings_.clientName.c_str());
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "quorvane");
  context_ = pa_context_new_with_proplist(Api(), settings_.clientName.c_str(), props);
  pa_proplist_free(props);
  if (context_ == nullptr) return false;
  pa_context_set_state_callback(context_, &OnContextState, nullptr);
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

void PulseConnection::ServiceAt(pa_usec_t at) {
  if (at >= serviceAt_ || serviceStopped_) return;
  serviceAt_ = at;
  if (!serviceThread_.joinable()) {
    serviceThread_ = std::thread([this] { ServiceLoop(); });
  } else {
    serviceWake_.notify_one();
  }
}

void PulseConnection::StopService() {
  {
    std::lock_guard lock(mutex_);
    serviceStopped_ = true;
    serviceAt_ = kNever;
  }
  serviceWake_.notify_one();
  if (serviceThread_.joinable()) serviceThread_.join();
}

void PulseConnection::ServiceLoop() {
  std::unique_lock lock(mutex_);
  while (!serviceStopped_) {
    const pa_usec_t now = pa_rtclock_now();
    if (serviceAt_ == kNever) {
      serviceWake_.wait(lock);
      continue;
    }
    if (now < serviceAt_) {
      // The steady clock and the library's rtclock are both the monotonic clock.
      serviceWake_.wait_for(lock, std::chrono::microseconds(serviceAt_ - now));
      continue;
    }
    serviceAt_ = kNever;
    Pump();
    if (service_) service_();
  }
}

}  // namespace platform::sound
