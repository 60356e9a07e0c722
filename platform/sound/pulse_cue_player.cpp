#include "platform/sound/pulse_cue_player.h"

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

}  // namespace

class PulseCuePlayer::Impl {
 public:
  explicit Impl(const PulseCueOptions& options)
      : connection_({options.server, options.clientName, ToUsec(options.connectTimeout),
                     ToUsec(options.retryInterval)}),
        idleReleaseUsec_(ToUsec(options.idleRelease)) {}

  ~Impl() {
    connection_.Lock();
    stream_.reset();
    connection_.Unlock();
  }

  void Play(const char* fileName, bool wait) {
    // No server and not yet time to look for one again: silence, without a look at the
    // file or the audio thread's lock. Nothing can be sounding either, since every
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
    // Files are read before taking the lock, so the audio thread never waits on
    // the disk.
    std::shared_ptr<const sound::DecodedCue> cue = cache_.Load(fileName);
    connection_.Lock();
    pa_context* context = cue ? connection_.Ready() : nullptr;
    if (context == nullptr) {
      // Any new cue ends the one playing, even one that turns out to be silent.
      if (stream_) stream_->Stop();
      connection_.Unlock();
      return;
    }
    // The stream is kept from cue to cue; a cue in another format, or a connection
    // made anew, needs a new one.
    if (stream_ && !stream_->Suits(context, *cue)) stream_.reset();
    if (!stream_) {
      auto stream = std::make_unique<sound::CueStream>(connection_.Mainloop(), *cue, idleReleaseUsec_);
      if (stream->Open(context)) stream_ = std::move(stream);
    }
    if (stream_) {
      const pa_usec_t length = cue->DurationUsec();
      stream_->Play(std::move(cue));
      // A cue that outlasts the deadline plays on; the next cue cuts it.
      if (wait) connection_.WaitFor([this] { return stream_->Ended(); }, length + kWaitMarginUsec);
    }
    connection_.Unlock();
  }

 private:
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
