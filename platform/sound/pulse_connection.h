#pragma once
// The player's link to the sound server: one main loop and one context, connected lazily
// and again after the server went away.
//
// The loop has no thread polling it. Whoever holds the lock runs it: the caller of a cue
// sends its commands itself (Pump) and waits for the server itself (WaitFor), so a click
// costs the program no wake-up beyond the caller's own. What the server sends in between
// waits in the socket until then. A service thread does what must happen while no cue
// comes (sending a long cue on, closing an idle stream): it sleeps on a deadline, never on
// the socket, and runs the loop only when that deadline has come.
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform::sound {

struct ConnectionSettings {
  std::string server;      // Empty: the environment's (PULSE_SERVER, client.conf, defaults).
  std::string clientName;  // Shown by the server's client list.
  pa_usec_t connectTimeoutUsec;
  pa_usec_t retryIntervalUsec;
};

class PulseConnection {
 public:
  static constexpr pa_usec_t kNever = static_cast<pa_usec_t>(-1);

  explicit PulseConnection(ConnectionSettings settings);
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  pa_mainloop_api* Api() const { return pa_mainloop_get_api(mainloop_); }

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
  // With the lock held, for the context Ready() returned: whether the server plays every
  // sample written to a stream as it is. PulseAudio does; PipeWire's pulse server mixes a
  // stream only in whole cycles of its graph and plays silence for a last part that does
  // not fill one, so a cue there is followed by silence of its own. False until the
  // server has said which it is.
  bool PlaysEveryWrite() const { return playsEveryWrite_; }

  // With the lock held: runs the loop without waiting, so that commands given are sent
  // and what the server sent meanwhile is taken in.
  void Pump();

  // With the lock held and a context present: runs the loop until done() holds or usec
  // have passed. Returns done().
  template <typename Done>
  bool WaitFor(Done done, pa_usec_t usec) {
    if (done()) return true;
    bool expired = false;
    pa_time_event* event = pa_context_rttime_new(context_, pa_rtclock_now() + usec, &OnTimer, &expired);
    if (event == nullptr) return done();
    while (!done() && !expired) {
      if (pa_mainloop_iterate(mainloop_, 1, nullptr) < 0) break;
    }
    Api()->time_free(event);
    return done();
  }

  // The service: called on the service thread, with the lock held and the loop just run,
  // once the time asked for by ServiceAt has come.
  void SetService(std::function<void()> service) { service_ = std::move(service); }
  // With the lock held: asks for the service at about `at` (rtclock time; kNever: no
  // need). An earlier request stands until it is served; one that is later than the
  // standing one costs nothing now, so a cue that moves the deadline on never wakes the
  // service thread.
  void ServiceAt(pa_usec_t at);
  // Ends the service thread; the service is never called again.
  void StopService();

 private:
  static void OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata);
  static void OnContextState(pa_context* context, void* userdata);
  static void OnServerInfo(pa_context* context, const pa_server_info* info, void* userdata);

  bool StartAttempt();
  // With the lock held and the context just ready: learns PlaysEveryWrite.
  void AskServerKind();
  void DropContext();
  // The wait after a failed attempt: the retry interval, doubled after each further failure
  // up to kMaxRetryUsec, so a desktop without a sound server stops paying for a refused
  // connection every second (each attempt builds a whole client context: about 120,000
  // instructions); a server started later is found within a minute. The first attempt
  // after a connection broke is at once.
  pa_usec_t RetryWait() const;
  void ServiceLoop();

  // An attempt that has not finished after this long is given up; a server that
  // accepts connections but never answers must not hold a context forever.
  static constexpr pa_usec_t kAbandonUsec = 5 * PA_USEC_PER_SEC;
  static constexpr pa_usec_t kMaxRetryUsec = 60 * PA_USEC_PER_SEC;

  ConnectionSettings settings_;
  pa_mainloop* mainloop_;
  std::mutex mutex_;
  pa_context* context_ = nullptr;
  pa_usec_t attemptStart_ = 0;
  bool lastAttemptFailed_ = false;
  bool playsEveryWrite_ = false;
  bool serverInfoAnswered_ = false;
  unsigned failedAttempts_ = 0;  // attempts in a row that did not reach a ready context

  // The service thread starts with the first request, so a player that never plays
  // costs nothing.
  std::function<void()> service_;
  std::thread serviceThread_;
  std::condition_variable serviceWake_;
  pa_usec_t serviceAt_ = kNever;
  bool serviceStopped_ = false;
};

}  // namespace platform::sound
