/*
 * Counts the streams a sound server creates and removes, over a libpulse connection of its own. A
 * threaded mainloop runs the callbacks on its own thread with the mainloop lock held; they update
 * the counters and flags, then signal. The caller's methods take the same lock and wait for that
 * signal. Start has to succeed before the counts are asked for, because those methods use the
 * mainloop and the context unchecked.
 */
#include "tests/platform/sound/sink_input_watcher.h"

#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>

namespace sound_test {

// The callbacks are cleared first, so disconnecting cannot call back into this object. The lock is
// given up before the stop, which joins the loop's thread and would deadlock if that thread were
// waiting for the lock.
SinkInputWatcher::~SinkInputWatcher() {
  if (mainloop_ == nullptr) return;
  pa_threaded_mainloop_lock(mainloop_);
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  pa_threaded_mainloop_unlock(mainloop_);
  pa_threaded_mainloop_stop(mainloop_);
  pa_threaded_mainloop_free(mainloop_);
}

bool SinkInputWatcher::Start(const std::string& address) {
  mainloop_ = pa_threaded_mainloop_new();
  if (mainloop_ == nullptr || pa_threaded_mainloop_start(mainloop_) < 0) return false;
  pa_threaded_mainloop_lock(mainloop_);
  context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "sink-input watcher");
  bool ready = false;
  if (context_ != nullptr) {
    // Set before connecting, so no state change goes unnoticed. The wait below releases the lock
    // while it sleeps, which lets OnState run.
    pa_context_set_state_callback(context_, &OnState, this);
    pa_context_set_subscribe_callback(context_, &OnEvent, this);
    if (pa_context_connect(context_, address.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
      // The server is up, so the connection ends in one state or the other at once.
      while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) &&
             pa_context_get_state(context_) != PA_CONTEXT_READY) {
        pa_threaded_mainloop_wait(mainloop_);
      }
      ready = pa_context_get_state(context_) == PA_CONTEXT_READY && RoundTrip();
    }
  }
  pa_threaded_mainloop_unlock(mainloop_);
  return ready;
}

int SinkInputWatcher::Created() {
  pa_threaded_mainloop_lock(mainloop_);
  RoundTrip();
  const int created = created_;
  pa_threaded_mainloop_unlock(mainloop_);
  return created;
}

bool SinkInputWatcher::WaitForRemoved(int count) {
  pa_threaded_mainloop_lock(mainloop_);
  expired_ = false;
  // removed_ counts from Start, not from this call: with two streams already gone, a count of 2
  // returns at once. If no timer can be made, nothing would bound the wait, so the count so far
  // decides.
  pa_time_event* deadline =
      pa_context_rttime_new(context_, pa_rtclock_now() + 30 * PA_USEC_PER_SEC, &OnDeadline, this);
  while (removed_ < count && !expired_ && deadline != nullptr) pa_threaded_mainloop_wait(mainloop_);
  if (deadline != nullptr) pa_threaded_mainloop_get_api(mainloop_)->time_free(deadline);
  const bool removed = removed_ >= count;
  pa_threaded_mainloop_unlock(mainloop_);
  return removed;
}

bool SinkInputWatcher::RoundTrip() {
  answered_ = false;
  pa_operation* operation = pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SINK_INPUT, &OnAnswer, this);
  if (operation == nullptr) return false;
  // Events and state changes signal too, so every wake-up checks again. A lost connection cancels
  // the operation, which ends the loop with answered_ still false.
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && !answered_) {
    pa_threaded_mainloop_wait(mainloop_);
  }
  pa_operation_unref(operation);
  return answered_;
}

void SinkInputWatcher::OnState(pa_context*, void* userdata) {
  pa_threaded_mainloop_signal(static_cast<SinkInputWatcher*>(userdata)->mainloop_, 0);
}

void SinkInputWatcher::OnEvent(pa_context*, pa_subscription_event_type_t type, unsigned, void* userdata) {
  auto* self = static_cast<SinkInputWatcher*>(userdata);
  // Both parts share one value: a removed sink input is 0x22, facility 0x02 and kind 0x20. The
  // kind for a new one is 0, so it is recognised by comparison, not by testing a bit.
  const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (facility != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
  if (kind == PA_SUBSCRIPTION_EVENT_NEW) ++self->created_;
  if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) ++self->removed_;
  pa_threaded_mainloop_signal(self->mainloop_, 0);
}

void SinkInputWatcher::OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
  auto* self = static_cast<SinkInputWatcher*>(userdata);
  self->expired_ = true;
  pa_threaded_mainloop_signal(self->mainloop_, 0);
}

void SinkInputWatcher::OnAnswer(pa_context*, int, void* userdata) {
  auto* self = static_cast<SinkInputWatcher*>(userdata);
  self->answered_ = true;
  pa_threaded_mainloop_signal(self->mainloop_, 0);
}

}  // namespace sound_test
