#pragma once
// The player's link to the sound server: a threaded main loop (the audio thread)
// and one context, connected lazily and again after the server went away.
#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <string>

namespace platform::sound {

struct ConnectionSettings {
  std::string server;      // Empty: the environment's (PULSE_SERVER, client.conf, defaults).
  std::string clientName;  // Shown by the server's client list.
  pa_usec_t connectTimeoutUsec;
  pa_usec_t retryIntervalUsec;
};

class PulseConnection {
 public:
  explicit PulseConnection(ConnectionSettings settings);
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  void Lock() { pa_threaded_mainloop_lock(mainloop_); }
  void Unlock() { pa_threaded_mainloop_unlock(mainloop_); }
  pa_threaded_mainloop* Mainloop() const { return mainloop_; }

  // With the lock held: returns a ready context, or null when there is none yet.
  // Connecting waits at most the connect timeout; an attempt still pending then
  // goes on in the background and is checked by the next call. After a failed
  // attempt the next one waits out the retry interval, so a missing server costs
  // one quick refusal per interval; a connection that was up and broke is retried
  // at once.
  pa_context* Ready();
  // Whether Ready() could return a context now. False only while a missing server's
  // retry wait runs, when there is no context and so no stream either: a cue is silent
  // anyway, and the player leaves the file and the lock alone. Reads state that only
  // the player's thread writes, so it needs no lock: a click costs a clock read.
  bool MayBeReady() const;

  // With the lock held and a context present: waits on the audio thread's signal
  // until done() holds or usec have passed. Returns done().
  template <typename Done>
  bool WaitFor(Done done, pa_usec_t usec) {
    if (done()) return true;
    Timer timer{mainloop_, false};
    pa_time_event* event = pa_context_rttime_new(context_, pa_rtclock_now() + usec, &OnTimer, &timer);
    if (event == nullptr) return done();
    while (!done() && !timer.expired) pa_threaded_mainloop_wait(mainloop_);
    pa_threaded_mainloop_get_api(mainloop_)->time_free(event);
    return done();
  }

 private:
  struct Timer {
    pa_threaded_mainloop* mainloop;
    bool expired;
  };
  static void OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata);
  static void OnContextState(pa_context* context, void* userdata);

  bool StartAttempt();
  void DropContext();
  // The wait after a failed attempt: the retry interval, doubled after each further failure
  // up to kMaxRetryUsec, so a desktop without a sound server stops paying for a refused
  // connection every second (each attempt builds a whole client context: about 120,000
  // instructions); a server started later is found within a minute. The first attempt
  // after a connection broke is at once.
  pa_usec_t RetryWait() const;

  // An attempt that has not finished after this long is given up; a server that
  // accepts connections but never answers must not hold a context forever.
  static constexpr pa_usec_t kAbandonUsec = 5 * PA_USEC_PER_SEC;
  static constexpr pa_usec_t kMaxRetryUsec = 60 * PA_USEC_PER_SEC;

  ConnectionSettings settings_;
  pa_threaded_mainloop* mainloop_;
  bool started_ = false;
  pa_context* context_ = nullptr;
  pa_usec_t attemptStart_ = 0;
  bool lastAttemptFailed_ = false;
  unsigned failedAttempts_ = 0;  // attempts in a row that did not reach a ready context
};

}  // namespace platform::sound
