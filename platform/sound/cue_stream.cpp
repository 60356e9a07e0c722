#include "platform/sound/cue_stream.h"

#include <pulse/channelmap.h>
#include <pulse/proplist.h>
#include <pulse/utf8.h>
#include <pulse/xmalloc.h>

#include <algorithm>
#include <utility>

namespace platform::sound {

CueStream::CueStream(pa_threaded_mainloop* mainloop, std::shared_ptr<const DecodedCue> cue)
    : mainloop_(mainloop), cue_(std::move(cue)) {}

bool CueStream::Start(pa_context* context, const char* name) {
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32NE;
  spec.rate = static_cast<std::uint32_t>(cue_->rate);
  spec.channels = static_cast<std::uint8_t>(cue_->channels);
  pa_channel_map map;
  pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX);
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
  // The server takes only UTF-8 names; a file name in another encoding is
  // shown with its stray bytes replaced.
  char* mediaName = pa_utf8_filter(name);
  pa_proplist_sets(props, PA_PROP_MEDIA_NAME, mediaName != nullptr ? mediaName : "cue");
  stream_ = pa_stream_new_with_proplist(context, nullptr, &spec, &map, props);
  pa_xfree(mediaName);
  pa_proplist_free(props);
  if (stream_ == nullptr) {
    ended_ = true;
    return false;
  }
  pa_stream_set_state_callback(stream_, &OnState, this);
  pa_stream_set_write_callback(stream_, &OnWritable, this);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLengthUsec, &spec));
  // Prebuffering stays at the server's default: the drain request starts playback
  // of a cue shorter than the prebuffer, and without prebuffering the drain never
  // completes.
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) {
    Stop();
    return false;
  }
  return true;
}

void CueStream::Stop() {
  ended_ = true;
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
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
}

void CueStream::Finish() {
  Stop();
  pa_threaded_mainloop_signal(mainloop_, 0);
}

void CueStream::OnState(pa_stream* stream, void* userdata) {
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) static_cast<CueStream*>(userdata)->Finish();
}

void CueStream::OnWritable(pa_stream*, std::size_t requested, void* userdata) {
  static_cast<CueStream*>(userdata)->Write(requested);
}

void CueStream::OnDrained(pa_stream*, int, void* userdata) {
  // Success or not, nothing more will come of this stream. The operation is
  // complete, so it is released rather than cancelled.
  auto* self = static_cast<CueStream*>(userdata);
  pa_operation_unref(self->drain_);
  self->drain_ = nullptr;
  self->Finish();
}

void CueStream::Write(std::size_t requested) {
  const std::size_t total = cue_->samples.size() * sizeof(float);
  if (stream_ == nullptr || written_ >= total) return;
  const std::size_t frameBytes = static_cast<std::size_t>(cue_->channels) * sizeof(float);
  std::size_t allowed = written_ == 0 ? std::max(requested, kFirstWriteBytes) : requested;
  std::size_t bytes = std::min(allowed, total - written_);
  bytes -= bytes % frameBytes;
  if (bytes == 0) return;
  const auto* data = reinterpret_cast<const char*>(cue_->samples.data()) + written_;
  // A null free callback makes the library copy the data, so the cue may be
  // released while the server still has it queued.
  if (pa_stream_write(stream_, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
    Finish();
    return;
  }
  written_ += bytes;
  if (written_ == total) {
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    drain_ = pa_stream_drain(stream_, &OnDrained, this);
    if (drain_ == nullptr) Finish();
  }
}

}  // namespace platform::sound
