#pragma once
// One cue played on one playback stream. Every member is called with the main
// loop's lock held; the callbacks run on the audio thread, which holds it too.
#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <cstddef>
#include <memory>

#include "platform/sound/cue_decoder.h"

namespace platform::sound {

class CueStream {
 public:
  CueStream(pa_threaded_mainloop* mainloop, std::shared_ptr<const DecodedCue> cue);
  ~CueStream() { Stop(); }
  CueStream(const CueStream&) = delete;
  CueStream& operator=(const CueStream&) = delete;

  // Creates the stream and connects it to the default sink; the samples follow as
  // the server asks for them. Returns false when the server refused the stream.
  bool Start(pa_context* context, const char* name);

  // Cuts the cue off where it is: the server drops whatever it still buffers.
  void Stop();

  // True once the server has played the last sample, or the stream failed or was
  // stopped.
  bool Ended() const { return ended_; }

 private:
  static void OnState(pa_stream* stream, void* userdata);
  static void OnWritable(pa_stream* stream, std::size_t requested, void* userdata);
  static void OnDrained(pa_stream* stream, int success, void* userdata);

  void Write(std::size_t requested);
  void Finish();

  // The first write sends up to this much at once so that a short cue never
  // depends on the audio thread being scheduled again before it ends; the server
  // holds it and drops it on a cut-off.
  static constexpr std::size_t kFirstWriteBytes = std::size_t{1} << 20;
  // A small target buffer keeps rapid clicks cheap without adding latency.
  static constexpr pa_usec_t kTargetLengthUsec = 100 * PA_USEC_PER_MSEC;

  pa_threaded_mainloop* mainloop_;
  std::shared_ptr<const DecodedCue> cue_;
  pa_stream* stream_ = nullptr;
  pa_operation* drain_ = nullptr;
  std::size_t written_ = 0;  // Bytes of cue_ sent so far.
  bool ended_ = false;
};

}  // namespace platform::sound
