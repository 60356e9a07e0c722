/*
 * Records the monitor of a sink as mono floats through PulseAudio's asynchronous API. Start
 * connects a context and then a record stream on a threaded mainloop, sleeping until the state
 * callbacks signal it; OnRead then appends to samples_ on the mainloop's thread. Frames,
 * WaitForFrames and Since read that vector from the caller's thread, so mutex_ guards samples_ and
 * running_, while the mainloop's own lock guards the libpulse objects.
 */
#include "tests/platform/sound/monitor_recorder.h"

#include <pulse/proplist.h>

#include "tests/platform/sound/sound_server.h"

namespace sound_test {

bool MonitorRecorder::Start(const std::string& address, bool letSinkSuspend) {
  Stop();
  mainloop_ = pa_threaded_mainloop_new();
  if (mainloop_ == nullptr) return false;
  if (pa_threaded_mainloop_start(mainloop_) < 0) {
    pa_threaded_mainloop_free(mainloop_);
    mainloop_ = nullptr;
    return false;
  }
  {
    // Done before connecting: set any later, running_ could overwrite the false from a callback
    // that reports a failed connection.
    std::lock_guard lock(mutex_);
    samples_.clear();
    running_ = true;
  }
  pa_threaded_mainloop_lock(mainloop_);
  bool ready = false;
  context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "recorder");
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, &OnContextState, this);
    if (pa_context_connect(context_, address.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
      // The wait releases the lock while it sleeps, so callbacks can run and signal. Intermediate
      // states signal too, hence the loop; a failed context ends it as well.
      while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) &&
             pa_context_get_state(context_) != PA_CONTEXT_READY) {
        pa_threaded_mainloop_wait(mainloop_);
      }
    }
  }
  if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) {
    // One channel makes a frame a single float, which OnRead's byte count and the indices into
    // samples_ rely on.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, SoundServer::kRate, 1};
    // PipeWire's pulse server does not take the stream flag below; a passive node is its
    // own way of not keeping the sink running.
    pa_proplist* props = pa_proplist_new();
    if (letSinkSuspend) pa_proplist_sets(props, "node.passive", "true");
    stream_ = pa_stream_new_with_proplist(context_, "monitor", &spec, nullptr, props);
    pa_proplist_free(props);
  }
  if (stream_ != nullptr) {
    pa_stream_set_state_callback(stream_, &OnStreamState, this);
    pa_stream_set_read_callback(stream_, &OnRead, this);
    // A small fixed fragment: at the server's default latency a null sink's monitor drops
    // and misplaces sound.
    const pa_sample_spec* spec = pa_stream_get_sample_spec(stream_);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // 5000 microseconds: at 48000 Hz, for example, 240 mono floats or 960 bytes.
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(5000, spec));
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY |
        (letSinkSuspend ? PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND : PA_STREAM_NOFLAGS));
    if (pa_stream_connect_record(stream_, "rec.monitor", &attr, flags) >= 0) {
      while (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) &&
             pa_stream_get_state(stream_) != PA_STREAM_READY) {
        pa_threaded_mainloop_wait(mainloop_);
      }
      ready = pa_stream_get_state(stream_) == PA_STREAM_READY;
    }
  }
  pa_threaded_mainloop_unlock(mainloop_);
  // Comes after the unlock, because Stop joins the loop's thread, which cannot finish while this
  // thread holds the lock.
  if (!ready) Stop();
  return ready;
}

void MonitorRecorder::Stop() {
  if (mainloop_ == nullptr) return;
  pa_threaded_mainloop_lock(mainloop_);
  if (stream_ != nullptr) {
    // Detached first, so that disconnecting does not call back into this object.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_unlock(mainloop_);
  pa_threaded_mainloop_stop(mainloop_);
  pa_threaded_mainloop_free(mainloop_);
  mainloop_ = nullptr;
  // Wakes a WaitForFrames still waiting; samples_ stays readable until a later Start clears it.
  Ended();
}

void MonitorRecorder::Ended() {
  std::lock_guard lock(mutex_);
  running_ = false;
  grown_.notify_all();
}

void MonitorRecorder::OnContextState(pa_context* context, void* userdata) {
  auto* self = static_cast<MonitorRecorder*>(userdata);
  if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) self->Ended();
  pa_threaded_mainloop_signal(self->mainloop_, 0);
}

void MonitorRecorder::OnStreamState(pa_stream* stream, void* userdata) {
  auto* self = static_cast<MonitorRecorder*>(userdata);
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->Ended();
  pa_threaded_mainloop_signal(self->mainloop_, 0);
}

void MonitorRecorder::OnRead(pa_stream* stream, std::size_t, void* userdata) {
  auto* self = static_cast<MonitorRecorder*>(userdata);
  const void* data = nullptr;
  std::size_t bytes = 0;
  // Each pass takes one fragment and drops it. Zero bytes means an empty buffer, which must not be
  // dropped; null data with a size is a hole.
  while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) >= 0 && bytes > 0) {
    std::lock_guard lock(self->mutex_);
    const std::size_t frames = bytes / sizeof(float);
    if (data != nullptr) {
      const auto* samples = static_cast<const float*>(data);
      self->samples_.insert(self->samples_.end(), samples, samples + frames);
    } else {
      // A hole: the server lost that much; it stays in the timeline as silence.
      self->samples_.insert(self->samples_.end(), frames, 0.0f);
    }
    self->grown_.notify_all();
    pa_stream_drop(stream);
  }
}

std::size_t MonitorRecorder::Frames() {
  std::lock_guard lock(mutex_);
  return samples_.size();
}

bool MonitorRecorder::WaitForFrames(std::size_t count, std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  // A cleared running_ ends the wait early. The count is checked again below, so a recording that
  // ended with enough samples still gives true.
  grown_.wait_for(lock, patience, [&] { return samples_.size() >= count || !running_; });
  return samples_.size() >= count;
}

std::vector<float> MonitorRecorder::Since(std::size_t from) {
  std::lock_guard lock(mutex_);
  // A mark at or past the end gives an empty result: with 100 samples, 100 gives none and 90 the
  // last ten.
  if (from >= samples_.size()) return {};
  return std::vector<float>(samples_.begin() + static_cast<std::ptrdiff_t>(from), samples_.end());
}

}  // namespace sound_test
