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

CueStream::CueStream(const DecodedCue& format, pa_usec_t idleUsec)
    : rate_(format.rate), channels_(format.channels), idleUsec_(idleUsec) {}

bool CueStream::Open(pa_context* context, bool playsEveryWrite) {
  wholeCycles_ = !playsEveryWrite;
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
  // No write callback: cues are sent ahead on the stream's own schedule (Write), and the
  // server's write requests, taken in whenever the loop runs, ask for nothing more.
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(
      pa_usec_to_bytes(wholeCycles_ ? kWholeCyclesTargetLengthUsec : kTargetLengthUsec, &spec));
  // Between cues the stream waits in prebuffering, which the server neither mixes nor
  // reports again and again as underruns. The prebuffer is one frame, so a write alone
  // starts a cue.
  attr.prebuf = static_cast<std::uint32_t>(pa_frame_size(&spec));
  attr.minreq = wholeCycles_ ? static_cast<std::uint32_t>(-1)
                             : static_cast<std::uint32_t>(pa_usec_to_bytes(kMinRequestUsec, &spec));
  attr.fragsize = static_cast<std::uint32_t>(-1);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
    Close();
    failed_ = true;
    return false;
  }
  if (wholeCycles_) {
    const std::size_t frameBytes = static_cast<std::size_t>(channels_) * sizeof(float);
    silence_.assign(UsecToBytes(kCycleFillUsec) / frameBytes * frameBytes, 0);
  }
  opened_ = lastEnded_ = pa_rtclock_now();
  return true;
}

bool CueStream::Suits(const pa_context* context, const DecodedCue& cue) const {
  return !failed_ && stream_ != nullptr && context == context_ &&
         PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) && cue.rate == rate_ && cue.channels == channels_;
}

bool CueStream::Ready() const {
  return !failed_ && stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

pa_usec_t CueStream::BytesToUsec(std::size_t bytes) const {
  return static_cast<pa_usec_t>(bytes) * PA_USEC_PER_SEC / BytesPerSecond();
}

std::size_t CueStream::UsecToBytes(pa_usec_t usec) const {
  return static_cast<std::size_t>(usec * BytesPerSecond() / PA_USEC_PER_SEC);
}

bool CueStream::PlayedBy(pa_usec_t now) const {
  if (cue_ == nullptr || written_ < TotalBytes()) return false;
  return now >= firstWrite_ + cue_->DurationUsec() + kEndMarginUsec;
}

void CueStream::NoteEnd(pa_usec_t now) {
  if (ended_ || drain_ != nullptr || !PlayedBy(now)) return;
  ended_ = true;
  // Its samples are played: the next cue needs no flush.
  queued_ = false;
  lastEnded_ = firstWrite_ + cue_->DurationUsec() + kEndMarginUsec;
  cue_.reset();
}

void CueStream::Play(std::shared_ptr<const DecodedCue> cue, bool wait) {
  const pa_usec_t now = pa_rtclock_now();
  NoteEnd(now);
  // The same cue given again right after its start is left to play: a restart would
  // sound the same, a moment later, and cost the server a flush and a second copy. The
  // traffic cue comes twice in one tick when bytes move both ways.
  if (cue == cue_ && !Ended() && now - started_ < kRestartWindowUsec) {
    // Still, a caller that waits is held until the cue is heard.
    if (wait && !wait_) {
      wait_ = true;
      if (Ready() && written_ == TotalBytes()) RequestDrain();
    }
    return;
  }
  started_ = now;
  wait_ = wait;
  cue_ = std::move(cue);
  written_ = 0;
  ended_ = false;
  // Until the stream is ready, only the cue given last is kept; the stream sends it once
  // the server has said it is ready.
  if (!Ready()) return;
  CutOff();
  Write(now);
}

void CueStream::Stop() {
  const pa_usec_t now = pa_rtclock_now();
  NoteEnd(now);
  if (!ended_) lastEnded_ = now;
  cue_.reset();
  ended_ = true;
  if (Ready()) CutOff();
}

void CueStream::CutOff() {
  // The drain requested for the cue cut off is given up with it, and the next cue asks
  // for its own. Kept across the flush and answered late, it made PipeWire's pulse server
  // drop the first milliseconds of the cue after the next one.
  CancelDrain();
  if (!queued_) return;
  queued_ = false;
  if (!Release(pa_stream_flush(stream_, nullptr, nullptr))) {
    Fail();
    return;
  }
  // Part of a large write may still wait to go out, and the flush behind it: the loop is
  // run often until the server has taken both.
  if (sentCheck_ != nullptr) {
    CancelSentCheck();
    sentCheck_ = pa_stream_update_timing_info(stream_, &OnSent, this);
  }
}

void CueStream::CancelDrain() {
  if (drain_ == nullptr) return;
  pa_operation_cancel(drain_);
  pa_operation_unref(drain_);
  drain_ = nullptr;
}

void CueStream::Write(pa_usec_t now) {
  if (cue_ == nullptr || !Ready()) return;
  const std::size_t total = TotalBytes();
  if (written_ >= total) return;
  if (written_ == 0) firstWrite_ = now;
  const std::size_t frameBytes = static_cast<std::size_t>(cue_->channels) * sizeof(float);
  // What the server has played of the cue, at most: it started no earlier than the
  // first write.
  const pa_usec_t played = now - firstWrite_;
  const pa_usec_t sent = BytesToUsec(written_);
  const pa_usec_t queued = sent > played ? sent - played : 0;
  const pa_usec_t ahead = std::min(kAheadUsec, BytesToUsec(kAheadBytes));
  if (queued >= ahead) return;
  std::size_t bytes = std::min(UsecToBytes(ahead - queued), total - written_);
  bytes -= bytes % frameBytes;
  if (bytes == 0) return;
  // A null free callback makes the library copy the data, so the cue may be released
  // while the server still has it queued.
  const std::size_t cueBytes = CueBytes();
  if (written_ < cueBytes) {
    const std::size_t part = std::min(bytes, cueBytes - written_);
    const auto* data = reinterpret_cast<const char*>(cue_->samples.data()) + written_;
    // Written after the last cue, a cue that followed a drained one on PipeWire's pulse
    // server lost its first 5 to 12 ms (44.1 kHz cues); written where the server reads,
    // as after a flush, it starts whole. What may be left there of a cue counted ended
    // but started late is cut off, not followed.
    const pa_seek_mode_t seek = written_ == 0 && wholeCycles_ ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
    if (pa_stream_write(stream_, data, part, nullptr, 0, seek) < 0) {
      Fail();
      return;
    }
  }
  if (written_ + bytes > cueBytes) {
    const std::size_t silent = written_ + bytes - std::max(written_, cueBytes);
    if (pa_stream_write(stream_, silence_.data(), silent, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
      Fail();
      return;
    }
  }
  queued_ = true;
  written_ += bytes;
  // More than a socket holds may not all go out in one run of the loop when the server
  // takes the data through the socket rather than shared memory, as PipeWire's pulse
  // server does; the rest would wait for the next cue. The answer to a request sent after
  // it says it all went, and until then the stream asks to be looked at often.
  if (bytes > kOneSendBytes) {
    CancelSentCheck();
    sentCheck_ = pa_stream_update_timing_info(stream_, &OnSent, this);
  }
  if (written_ == total && wait_) RequestDrain();
}

void CueStream::CancelSentCheck() {
  if (sentCheck_ == nullptr) return;
  pa_operation_cancel(sentCheck_);
  pa_operation_unref(sentCheck_);
  sentCheck_ = nullptr;
}

void CueStream::OnSent(pa_stream*, int, void* userdata) {
  auto* self = static_cast<CueStream*>(userdata);
  pa_operation_unref(self->sentCheck_);
  self->sentCheck_ = nullptr;
}

void CueStream::RequestDrain() {
  drain_ = pa_stream_drain(stream_, &OnDrained, this);
  if (drain_ == nullptr) Fail();
}

pa_usec_t CueStream::ServiceAt(pa_usec_t now) const {
  if (stream_ == nullptr) return kNoService;
  if (failed_) return now;
  if (!Ready() || sentCheck_ != nullptr) return now + kSetupPollUsec;
  pa_usec_t at;
  if (cue_ != nullptr && written_ < TotalBytes()) {
    // Half of what was sent ahead is still to play.
    const pa_usec_t sent = BytesToUsec(written_);
    const pa_usec_t ahead = std::min(kAheadUsec, BytesToUsec(kAheadBytes));
    at = std::max(firstWrite_ + sent - ahead / 2, now + kSetupPollUsec);
  } else if (ended_) {
    at = std::max(lastEnded_ + idleUsec_, now + kMinIdleCheckUsec);
  } else {
    // The drain's answer waits in the socket until the loop runs; by the cue's length it
    // has come. A cue not waited for ends by its length.
    const pa_usec_t end = firstWrite_ + (cue_ != nullptr ? cue_->DurationUsec() : 0) + kEndMarginUsec;
    at = std::max(end + idleUsec_, now + kMinIdleCheckUsec);
  }
  return at;
}

void CueStream::Service(pa_usec_t now) {
  if (stream_ != nullptr && !Ready() && !failed_ && now - opened_ >= kSetupTimeoutUsec) Fail();
  Write(now);
  NoteEnd(now);
  // A drain still outstanding is waited for, even past the idle time: its answer says
  // the cue is over.
  const bool idle = ended_ && drain_ == nullptr && now - lastEnded_ >= idleUsec_;
  if (failed_ || (Ready() && idle)) Close();
}

void CueStream::OnState(pa_stream* stream, void* userdata) {
  auto* self = static_cast<CueStream*>(userdata);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) self->Fail();
  // The cue given while the stream was set up goes out now.
  if (state == PA_STREAM_READY) self->Write(pa_rtclock_now());
}

void CueStream::OnDrained(pa_stream*, int, void* userdata) {
  // The operation is complete, so it is released rather than cancelled. Success or
  // not, the server holds nothing more of what was written before the request.
  auto* self = static_cast<CueStream*>(userdata);
  pa_operation_unref(self->drain_);
  self->drain_ = nullptr;
  self->queued_ = false;
  self->ended_ = true;
  // The answer may have waited in the socket since the cue's end.
  const pa_usec_t end = self->started_ + (self->cue_ != nullptr ? self->cue_->DurationUsec() : 0);
  self->lastEnded_ = std::min(pa_rtclock_now(), std::max(end, self->started_));
  self->cue_.reset();
}

void CueStream::Fail() {
  failed_ = true;
  ended_ = true;
  // The library cancels the operations of a stream that fails; the reference is
  // still ours to drop.
  CancelDrain();
  CancelSentCheck();
}

void CueStream::Close() {
  // The operations are cancelled first: left pending, their replies would call back
  // into a stream that no longer exists.
  CancelDrain();
  CancelSentCheck();
  if (stream_ != nullptr) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  ended_ = true;
}

}  // namespace platform::sound
