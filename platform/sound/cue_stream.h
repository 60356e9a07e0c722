#pragma once
// One playback stream that plays cue after cue of one sample format, so that a click
// every 70 ms costs a write and a drain request instead of a new stream on the server.
// Every member is called with the main loop's lock held; the callbacks run on the
// audio thread, which holds it too.
#include <pulse/context.h>
#include <pulse/mainloop-api.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <cstddef>
#include <memory>

#include "platform/sound/cue_decoder.h"

namespace platform::sound {

class CueStream {
 public:
  // A stream for cues with the rate and channel count of format, closed once it has
  // been idle for idleUsec after its last cue.
  CueStream(pa_threaded_mainloop* mainloop, const DecodedCue& format, pa_usec_t idleUsec);
  ~CueStream() { Close(); }
  CueStream(const CueStream&) = delete;
  CueStream& operator=(const CueStream&) = delete;

  // Creates the stream on context and connects it to the default sink. Returns false
  // when the server refused it.
  bool Open(pa_context* context);

  // Whether cue can be played here: the stream still works and was not closed for
  // idleness, and is on context, in cue's format.
  bool Suits(const pa_context* context, const DecodedCue& cue) const;

  // Starts cue, cutting off whatever the stream still plays: the server drops what it
  // buffers and plays cue from its start. A stream that is still being set up plays
  // only the last cue it was given, once it is ready; the cue playing, given again
  // within a few milliseconds of its start, plays on.
  void Play(std::shared_ptr<const DecodedCue> cue);

  // Cuts off the cue playing, if any; the stream stays for the next one.
  void Stop();

  // True once the server has played the last sample of the current cue, or the cue was
  // cut off, or the stream failed.
  bool Ended() const { return ended_ || failed_; }

 private:
  static void OnState(pa_stream* stream, void* userdata);
  static void OnWritable(pa_stream* stream, std::size_t requested, void* userdata);
  static void OnDrained(pa_stream* stream, int success, void* userdata);
  static void OnIdleCheck(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata);

  bool Ready() const;
  void Write(std::size_t requested);
  void RequestDrain();
  void Flush();
  void Fail();
  void FreeIdleCheck();
  void Close();
  void Wake() { pa_threaded_mainloop_signal(mainloop_, 0); }

  // The first write of a cue sends up to this much at once so that a short cue never
  // depends on the audio thread being scheduled again before it ends; the server holds
  // it and drops it on a cut-off.
  static constexpr std::size_t kFirstWriteBytes = std::size_t{1} << 20;
  // A small target buffer keeps rapid clicks cheap without adding latency.
  static constexpr pa_usec_t kTargetLengthUsec = 100 * PA_USEC_PER_MSEC;
  // Least time between two idle checks, so that a short idle time cannot make the
  // check spin while a cue plays.
  static constexpr pa_usec_t kMinIdleCheckUsec = 100 * PA_USEC_PER_MSEC;
  // A cue given again this soon after its start is not restarted.
  static constexpr pa_usec_t kRestartWindowUsec = 5 * PA_USEC_PER_MSEC;

  pa_threaded_mainloop* mainloop_;
  const int rate_;
  const int channels_;
  const pa_usec_t idleUsec_;
  pa_stream* stream_ = nullptr;
  pa_context* context_ = nullptr;
  // Checks now and then whether the stream has been idle long enough to close. It runs
  // on the audio thread only, so a cue never has to rearm it (which would wake that
  // thread); while cues keep coming it fires once per idle time and finds them.
  pa_time_event* idleCheck_ = nullptr;
  pa_usec_t lastEnded_ = 0;                // When the last cue ended or was cut off.
  pa_usec_t started_ = 0;                  // When cue_ was given.
  std::shared_ptr<const DecodedCue> cue_;  // The cue playing or about to, or null.
  std::size_t written_ = 0;                // Bytes of cue_ sent so far.
  // The server may still hold samples: something was written since the last flush or
  // completed drain, so a cut-off has to flush.
  bool queued_ = false;
  // At most one drain request is outstanding. The server answers only the last one it
  // was given, so a second request would leave the first unanswered until the
  // library's reply timeout, a wake-up for nothing half a minute later.
  pa_operation* drain_ = nullptr;
  // Whether drain_ was requested after the whole of cue_ was written. Only then does
  // its answer mean that cue_ has been heard; an answer to a drain requested for a cue
  // since cut off means nothing but that a new request may be sent.
  bool drainCoversCue_ = false;
  bool ended_ = true;
  bool failed_ = false;
};

}  // namespace platform::sound
