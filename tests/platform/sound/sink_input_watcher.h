#pragma once
// Counts the playback streams the private server creates, through the server's own
// event subscription, so a test can tell whether cues share a stream.
#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

#include <string>

namespace sound_test {

class SinkInputWatcher {
 public:
  SinkInputWatcher() = default;
  ~SinkInputWatcher();
  SinkInputWatcher(const SinkInputWatcher&) = delete;
  SinkInputWatcher& operator=(const SinkInputWatcher&) = delete;

  // Connects to the server at address and subscribes to its sink-input events. Returns
  // false when the server refuses.
  bool Start(const std::string& address);

  // Sink inputs created since Start. Asked after a round trip to the server, so the
  // events of every stream created before the call have arrived.
  int Created();
  // Waits until count sink inputs have been removed since Start, or the deadline has
  // passed, and returns whether they were. The deadline only keeps a broken server from
  // hanging the test.
  bool WaitForRemoved(int count);

 private:
  static void OnState(pa_context* context, void* userdata);
  static void OnEvent(pa_context* context, pa_subscription_event_type_t type, unsigned index, void* userdata);
  static void OnAnswer(pa_context* context, int success, void* userdata);
  static void OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata);
  // With the lock held: subscribes (again) and waits for the server's answer.
  bool RoundTrip();

  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  int created_ = 0;
  int removed_ = 0;
  bool answered_ = false;
  bool expired_ = false;
};

}  // namespace sound_test
