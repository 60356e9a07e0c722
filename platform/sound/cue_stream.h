#pragma once
// One playback stream that plays cue after cue of one sample format, so that a click
// every 70 ms costs one write instead of a new stream on the server.
// Every member is called with the connection's lock held, by whichever thread runs the
// loop; the callbacks run inside that loop.
#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/sound/cue_decoder.h"

namespace platform::sound {

class CueStream {
 public:
  // A stream for cues with the rate and channel count of format, to be closed once it
  // has been idle for idleUsec after its last cue.
  CueStream(const DecodedCue& format, pa_usec_t idleUsec);
  ~CueStream() { Close(); }
  CueStream(const CueStream&) = delete;
  CueStream& operator=(const CueStream&) = delete;

  // Creates the stream on context and connects it to the default sink. Returns false
  // when the server refused it. Unless the server plays every write as it is (see
  // PulseConnection::PlaysEveryWrite), every cue is followed by silence that fills the
  // server's last cycle of it.
  bool Open(pa_context* context, bool playsEveryWrite);

  // Whether cue can be played here: the stream still works, and is on context, in cue's
  // format.
  bool Suits(const pa_context* context, const DecodedCue& cue) const;

  // Starts cue, cutting off whatever the stream still plays: the server drops what it
  // buffers and plays cue from its start. A stream that is still being set up plays
  // only the last cue it was given, once it is ready; the cue playing, given again
  // within a few milliseconds of its start, plays on. A cue someone waits for is ended
  // by the server's word that it played; any other by its length from its write.
  void Play(std::shared_ptr<const DecodedCue> cue, bool wait);

  // Cuts off the cue playing, if any; the stream stays for the next one.
  void Stop();

  // True once the server has played the last sample of the current cue (for a cue that
  // is not waited for: once its length has passed since it was written), or the cue was
  // cut off, or the stream failed. What the server sent is seen once the loop ran.
  bool Ended() const { return ended_ || failed_ || (drain_ == nullptr && PlayedBy(pa_rtclock_now())); }

  static constexpr pa_usec_t kNoService = static_cast<pa_usec_t>(-1);
  // When the stream next needs attention while no cue is given (rtclock time, never
  // before now + a floor; kNoService once closed): while it is set up, to send the cue it
  // was given; while a long cue plays, to send more of it; once idle, to be closed.
  pa_usec_t ServiceAt(pa_usec_t now) const;
  // Does what is due at now, and closes the stream once it has been idle long enough or
  // has failed; a closed stream suits no cue.
  void Service(pa_usec_t now);

 private:
  static void OnState(pa_stream* stream, void* userdata);
  static void OnDrained(pa_stream* stream, int success, void* userdata);
  static void OnSent(pa_stream* stream, int success, void* userdata);

  bool Ready() const;
  // Whether the whole of cue_ is written and has surely been played by now, as far as
  // its length and the time of its first write tell.
  bool PlayedBy(pa_usec_t now) const;
  // Marks cue_ ended once PlayedBy says so.
  void NoteEnd(pa_usec_t now);
  // Sends more of cue_, so that about kAheadUsec (at most kAheadBytes) of it is queued
  // ahead of what the server has played.
  void Write(pa_usec_t now);
  void RequestDrain();
  // Cancels the outstanding drain and drops what the server still holds of the cue.
  void CutOff();
  void CancelDrain();
  void CancelSentCheck();
  void Fail();
  void Close();
  std::size_t CueBytes() const { return cue_->samples.size() * sizeof(float); }
  // The cue and the silence written after it.
  std::size_t TotalBytes() const { return CueBytes() + silence_.size(); }
  pa_usec_t BytesPerSecond() const {
    return static_cast<pa_usec_t>(rate_) * static_cast<pa_usec_t>(channels_) * sizeof(float);
  }
  pa_usec_t BytesToUsec(std::size_t bytes) const;
  std::size_t UsecToBytes(pa_usec_t usec) const;

  // A cue is sent ahead of its playing by this much, and sent on when half of it is left:
  // a short cue goes to the server in one write, a long one in a few, with no write
  // request of the server answered in between. The server holds all of it and drops it
  // on a cut-off. The byte bound keeps the queue far below the server's 4 MB limit.
  static constexpr pa_usec_t kAheadUsec = 4 * PA_USEC_PER_SEC;
  static constexpr std::size_t kAheadBytes = std::size_t{2} << 20;
  // A write up to this size goes out at once: any socket takes it.
  static constexpr std::size_t kOneSendBytes = 64 * 1024;
  // The buffer the server keeps for the stream, and the least it asks for at a time, where
  // the server plays every write (PulseAudio). The server sets its sink's latency from them (PulseAudio:
  // tlength - 2 minreq, here half a second), and a null or timer-driven sink wakes about once per latency
  // while the stream is connected: at 50 ms that was 20 wake-ups a second on top of the clicks. No latency is
  // added: a cue coming to a stream that ran dry starts at once, as the server rewrites the silence it mixed
  // ahead, and a flush drops what was mixed of a cue cut off. The sink's latency is the least any stream asks
  // for, so other programs keep theirs. A large minreq keeps the server's write requests (one message each)
  // to about one per 750 ms of sound played.
  static constexpr pa_usec_t kTargetLengthUsec = 2000 * PA_USEC_PER_MSEC;
  static constexpr pa_usec_t kMinRequestUsec = 750 * PA_USEC_PER_MSEC;
  // Where the server mixes whole cycles only (PipeWire's pulse server), the buffer stays as
  // it was, with the server's own minreq: its graph cycles at its own quantum whatever the
  // buffer, so a large one saved no wake-up there, and a large minreq would raise the
  // quantum, and with it how late a click may start.
  static constexpr pa_usec_t kWholeCyclesTargetLengthUsec = 100 * PA_USEC_PER_MSEC;
  // PipeWire's pulse server (0.3.65) gives its graph whole cycles of a stream only, and
  // silence for a last part shorter than one: at a 1024-frame quantum a 25 ms click was
  // heard 16 ms. Each cue is followed by this much silence, more than the largest default
  // quantum (2048 frames at 48 kHz), so that only silence is held back. Draining every cue
  // instead played its end, but started the next up to two cycles late, and clicks 70 ms
  // apart ran into each other.
  static constexpr pa_usec_t kCycleFillUsec = 50 * PA_USEC_PER_MSEC;
  // A cue not waited for counts as played this long after its length has passed since
  // its first write: the server starts a cue on a stream that ran dry at once, by
  // rewriting the silence it had mixed ahead, so the margin covers only a late start
  // (a sink waking from suspension). Shorter than the gap between two traffic clicks,
  // so that a click does not flush the one before it.
  static constexpr pa_usec_t kEndMarginUsec = 25 * PA_USEC_PER_MSEC;
  // Least time between two looks at the stream while it is set up.
  static constexpr pa_usec_t kSetupPollUsec = 5 * PA_USEC_PER_MSEC;
  // A stream not ready after this long has failed.
  static constexpr pa_usec_t kSetupTimeoutUsec = 5 * PA_USEC_PER_SEC;
  // Least time between two idle checks, so that a short idle time cannot make the
  // check spin while a cue plays.
  static constexpr pa_usec_t kMinIdleCheckUsec = 100 * PA_USEC_PER_MSEC;
  // A cue given again this soon after its start is not restarted.
  static constexpr pa_usec_t kRestartWindowUsec = 5 * PA_USEC_PER_MSEC;

  const int rate_;
  const int channels_;
  const pa_usec_t idleUsec_;
  pa_stream* stream_ = nullptr;
  pa_context* context_ = nullptr;
  pa_usec_t opened_ = 0;                   // When Open was called.
  pa_usec_t lastEnded_ = 0;                // When the last cue ended or was cut off.
  pa_usec_t started_ = 0;                  // When cue_ was given.
  pa_usec_t firstWrite_ = 0;               // When the first part of cue_ was sent.
  bool wait_ = false;                      // cue_ ends by its drain: someone waits for it.
  bool wholeCycles_ = true;                // The server mixes whole cycles only.
  std::vector<char> silence_;              // Written after every cue (kCycleFillUsec).
  std::shared_ptr<const DecodedCue> cue_;  // The cue playing or about to, or null.
  std::size_t written_ = 0;                // Bytes of cue_ sent so far.
  // The server may still hold samples: something was written since the last flush or
  // completed drain, so a cut-off has to flush.
  bool queued_ = false;
  // The drain request for a cue_ that ends by its drain, sent once the whole of it is
  // written; its answer means that cue_ has been heard. At most one is outstanding: the
  // server answers only the last one it was given, so a cut-off cancels it rather than
  // leave it to the library's reply timeout (a wake-up for nothing half a minute later).
  pa_operation* drain_ = nullptr;
  // Outstanding after a large write until the server has taken all of it.
  pa_operation* sentCheck_ = nullptr;
  bool ended_ = true;
  bool failed_ = false;
};

}  // namespace platform::sound
