#include "platform/sound/cue_stream.h"

#include <pulse/channelmap.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <utility>

namespace platform::sound {
namespace {

// Operations whose answer nothing waits for are released at once; the library still
// reads the answer, and the order of commands on the connection does the rest.
bool Release(pa_operation* operation) {
  if (operation == nullptr) return false;
  pa_operation_unref(operation);
  return true;
}

}  // namespace

CueStream::CueStream(pa_threaded_mainloop* mainloop, const DecodedCue& format, pa_usec_t idleUsec)
    : mainloop_(mainloop), rate_(format.rate), channels_(format.channels), idleUsec_(idleUsec) {}

bool CueStream::Open(pa_context* context) {
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32NE;
  spec.rate = static_cast<std::uint32_t>(rate_);
  spec.channels = static_cast<std::uint8_t>(channels_);
  pa_channel_map map;
  pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX);
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
  // One stream carries every cue, so it is named for all of them rather than the first.
  pa_proplist_sets(props, PA_PROP_MEDIA_NAME, "Sound cues");
  stream_ = pa_stream_new_with_proplist(context, nullptr, &spec, &map, props);
  pa_proplist_free(props);
  if (stream_ == nullptr) {
    failed_ = true;
    return false;
  }
  context_ = context;
  pa_stream_set_state_callback(stream_, &OnState, this);
  pa_stream_set_write_callback(stream_, &OnWritable, this);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLengthUsec, &spec));
  // Prebuffering stays at the server's default: the drain request starts playback of a
  // cue shorter than the prebuffer, and between cues the stream waits in prebuffering,
  // which the server neither mixes nor reports again and again as underruns.
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
    Close();
    failed_ = true;
    return false;
  }
  lastEnded_ = pa_rtclock_now();
  idleCheck_ =
      pa_context_rttime_new(context, lastEnded_ + std::max(idleUsec_, kMinIdleCheckUsec), &OnIdleCheck, this);
  return true;
}

bool CueStream::Suits(const pa_context* context, const DecodedCue& cue) const {
  return !failed_ && stream_ != nullptr && context == context_ &&
         PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) && cue.rate == rate_ && cue.channels == channels_;
}

bool CueStream::Ready() const {
  return !failed_ && stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void CueStream::Play(std::shared_ptr<const DecodedCue> cue) {
  const pa_usec_t now = pa_rtclock_now();
  // The same cue given again right after its start is left to play: a restart would
  // sound the same, a moment later, and cost the server a flush and a second copy. The
  // traffic cue comes twice in one tick when bytes move both ways.
  if (cue == cue_ && !Ended() && now - started_ < kRestartWindowUsec) return;
  started_ = now;
  cue_ = std::move(cue);
  written_ = 0;
  ended_ = false;
  drainCoversCue_ = false;
  // Until the stream is ready, only the cue given last is kept; the first write
  // request sends it.
  if (!Ready()) return;
  if (queued_) Flush();
  Write(0);
  // A drain requested for the cue just cut off is still outstanding, so this cue's own
  // request waits for its answer; until then a trigger starts playback, which a short
  // cue would otherwise not get past the prebuffer.
  if (drain_ != nullptr && !drainCoversCue_ && !failed_) {
    if (!Release(pa_stream_trigger(stream_, nullptr, nullptr))) Fail();
  }
}

void CueStream::Stop() {
  if (!ended_) lastEnded_ = pa_rtclock_now();
  cue_.reset();
  ended_ = true;
  drainCoversCue_ = false;
  if (Ready() && queued_) Flush();
}

void CueStream::Flush() {
  queued_ = false;
  if (!Release(pa_stream_flush(stream_, nullptr, nullptr))) Fail();
}

void CueStream::Write(std::size_t requested) {
  if (cue_ == nullptr || !Ready()) return;
  const std::size_t total = cue_->samples.size() * sizeof(float);
  if (written_ >= total) return;
  const std::size_t frameBytes = static_cast<std::size_t>(cue_->channels) * sizeof(float);
  const std::size_t allowed = written_ == 0 ? std::max(requested, kFirstWriteBytes) : requested;
  std::size_t bytes = std::min(allowed, total - written_);
  bytes -= bytes % frameBytes;
  if (bytes == 0) return;
  const auto* data = reinterpret_cast<const char*>(cue_->samples.data()) + written_;
  // A null free callback makes the library copy the data, so the cue may be released
  // while the server still has it queued.
  if (pa_stream_write(stream_, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
    Fail();
    return;
  }
  queued_ = true;
  written_ += bytes;
  if (written_ == total) RequestDrain();
}

void CueStream::RequestDrain() {
  if (drain_ != nullptr) return;  // Sent when the outstanding one is answered.
  drain_ = pa_stream_drain(stream_, &OnDrained, this);
  if (drain_ == nullptr) {
    Fail();
    return;
  }
  drainCoversCue_ = true;
}

void CueStream::OnState(pa_stream* stream, void* userdata) {
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) static_cast<CueStream*>(userdata)->Fail();
}

void CueStream::OnWritable(pa_stream*, std::size_t requested, void* userdata) {
  static_cast<CueStream*>(userdata)->Write(requested);
}

void CueStream::OnDrained(pa_stream*, int, void* userdata) {
  // The operation is complete, so it is released rather than cancelled. Success or
  // not, the server holds nothing more of what was written before the request.
  auto* self = static_cast<CueStream*>(userdata);
  pa_operation_unref(self->drain_);
  self->drain_ = nullptr;
  if (self->drainCoversCue_) {
    self->queued_ = false;
    self->ended_ = true;
    self->lastEnded_ = pa_rtclock_now();
    self->cue_.reset();
    self->Wake();
  } else if (self->cue_ != nullptr && self->written_ == self->cue_->samples.size() * sizeof(float)) {
    self->RequestDrain();
  }
}

void CueStream::OnIdleCheck(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
  auto* self = static_cast<CueStream*>(userdata);
  const pa_usec_t now = pa_rtclock_now();
  // A drain still outstanding is waited for: its answer would call back into the
  // stream once closed.
  const bool idle = self->ended_ && self->drain_ == nullptr;
  if (idle && now - self->lastEnded_ >= self->idleUsec_) {
    self->Close();
    return;
  }
  const pa_usec_t next = idle ? self->lastEnded_ + self->idleUsec_ : now + self->idleUsec_;
  pa_context_rttime_restart(self->context_, self->idleCheck_, std::max(next, now + kMinIdleCheckUsec));
}

void CueStream::FreeIdleCheck() {
  if (idleCheck_ == nullptr) return;
  pa_threaded_mainloop_get_api(mainloop_)->time_free(idleCheck_);
  idleCheck_ = nullptr;
}

void CueStream::Fail() {
  failed_ = true;
  ended_ = true;
  // A failed stream's context may go away before the stream does, and the check
  // rearms itself through the context.
  FreeIdleCheck();
  // The library cancels the operations of a stream that fails; the reference is
  // still ours to drop.
  if (drain_ != nullptr) {
    pa_operation_cancel(drain_);
    pa_operation_unref(drain_);
    drain_ = nullptr;
  }
  Wake();
}

void CueStream::Close() {
  FreeIdleCheck();
  // The drain is cancelled first: left pending, its reply would call back into a
  // stream that no longer exists.
  if (drain_ != nullptr) {
    pa_operation_cancel(drain_);
    pa_operation_unref(drain_);
    drain_ = nullptr;
  }
  if (stream_ != nullptr) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  ended_ = true;
}

}  // namespace platform::sound
