#include "platform/sound/pulse_cue_player.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/sound/cue_cache.h"
#include "platform/sound/cue_stream.h"
#include "platform/sound/pulse_connection.h"

namespace platform {
namespace {

pa_usec_t ToUsec(std::chrono::milliseconds ms) {
  return ms.count() > 0 ? static_cast<pa_usec_t>(ms.count()) * PA_USEC_PER_MSEC : 0;
}

// How much longer than the sound itself a waiting cue may take before the caller
// is let go anyway, so that a stalled server cannot hang it.
constexpr pa_usec_t kWaitMarginUsec = PA_USEC_PER_SEC;
// The longest a waiting cue holds the caller (the GUI thread), from the call on. A longer
// cue plays on after the call returns and the caller goes on as if it had ended; the next
// cue cuts it off as usual. Every shipped cue is far shorter, so its wait is its sound.
constexpr pa_usec_t kLongestWaitUsec = 2 * PA_USEC_PER_SEC;

}  // namespace

class PulseCuePlayer::Impl {
 public:
  explicit Impl(const PulseCueOptions& options)
      : connection_({options.server, options.clientName, ToUsec(options.connectTimeout),
                     ToUsec(options.retryInterval)}),
        idleReleaseUsec_(ToUsec(options.idleRelease)) {
    connection_.SetService([this] { Service(); });
  }

  ~Impl() {
    connection_.StopService();
    connection_.Lock();
    stream_.reset();
    connection_.Pump();
    connection_.Unlock();
  }

  void Play(const char* fileName, bool wait) {
    const pa_usec_t called = wait ? pa_rtclock_now() : 0;
    // No server and not yet time to look for one again: silence, without a look at the
    // file or the connection's lock. Nothing can be sounding either, since every
    // stream ended with the connection.
    if (!connection_.MayBeReady()) return;
    if (!stream_) {
      // Until a server has answered nothing can be sounding, and the file is not read: a
      // desktop without sound never loads the decoder.
      connection_.Lock();
      const bool answered = connection_.Ready() != nullptr;
      connection_.Unlock();
      if (!answered) return;
    }
    // Files are read before taking the lock, so the service thread never waits on
    // the disk.
    std::shared_ptr<const sound::DecodedCue> cue = cache_.Load(fileName);
    connection_.Lock();
    // What the server sent since the last cue: answers, or the end of the connection.
    connection_.Pump();
    pa_context* context = cue ? connection_.Ready() : nullptr;
    if (context == nullptr) {
      // Any new cue ends the one playing, even one that turns out to be silent.
      if (stream_) stream_->Stop();
      Settle();
      connection_.Unlock();
      return;
    }
    // The stream is kept from cue to cue; a cue in another format, or a connection
    // made anew, needs a new one.
    if (stream_ && !stream_->Suits(context, *cue)) stream_.reset();
    if (!stream_) {
      auto stream = std::make_unique<sound::CueStream>(*cue, idleReleaseUsec_);
      if (stream->Open(context, connection_.PlaysEveryWrite())) stream_ = std::move(stream);
    }
    if (stream_) {
      const pa_usec_t length = cue->DurationUsec();
      stream_->Play(std::move(cue), wait);
      connection_.Pump();
      // A cue that outlasts the deadline plays on; the next cue cuts it.
      if (wait) {
        const pa_usec_t spent = pa_rtclock_now() - called;
        const pa_usec_t left = spent < kLongestWaitUsec ? kLongestWaitUsec - spent : 0;
        connection_.WaitFor([this] { return stream_->Ended(); }, std::min(length + kWaitMarginUsec, left));
      }
    }
    Settle();
    connection_.Unlock();
  }

 private:
  // With the lock held: sends what was given and asks for the stream's next service.
  void Settle() {
    connection_.Pump();
    if (!stream_) return;
    const pa_usec_t at = stream_->ServiceAt(pa_rtclock_now());
    if (at != sound::CueStream::kNoService) connection_.ServiceAt(at);
  }

  // On the service thread, with the lock held. The stream is closed here but replaced
  // only by Play, the one place that sets stream_.
  void Service() {
    if (stream_) stream_->Service(pa_rtclock_now());
    Settle();
  }

  sound::PulseConnection connection_;
  const pa_usec_t idleReleaseUsec_;
  sound::CueCache cache_;
  std::unique_ptr<sound::CueStream> stream_;
};

PulseCuePlayer::PulseCuePlayer() : PulseCuePlayer(PulseCueOptions{}) {}

PulseCuePlayer::PulseCuePlayer(PulseCueOptions options) : impl_(std::make_unique<Impl>(options)) {}

PulseCuePlayer::~PulseCuePlayer() = default;

void PulseCuePlayer::Play(const char* fileName, bool wait) {
  impl_->Play(fileName, wait);
}

}  // namespace platform
