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
                     ToUsec(options.retryInterval)}) {}

  ~Impl() {
    connection_.Lock();
    current_.reset();
    connection_.Unlock();
  }

  void Play(const char* fileName, bool wait) {
    if (!connection_.MayBeReady()) {
      // No server and not yet time to look for one again: silence, without a look at
      // the file. Any new cue still ends the one playing.
      connection_.Lock();
      current_.reset();
      connection_.Unlock();
      return;
    }
    // Files are read before taking the lock, so the audio thread never waits on
    // the disk.
    std::shared_ptr<const sound::DecodedCue> cue = cache_.Load(fileName);
    connection_.Lock();
    // Any new cue ends the one playing, even one that turns out to be silent.
    current_.reset();
    pa_context* context = cue ? connection_.Ready() : nullptr;
    if (context != nullptr) {
      const pa_usec_t length = cue->DurationUsec();
      auto stream = std::make_unique<sound::CueStream>(connection_.Mainloop(), std::move(cue));
      if (stream->Start(context, fileName)) {
        current_ = std::move(stream);
        // A stream that outlasts the deadline plays on; the next cue cuts it.
        if (wait) connection_.WaitFor([this] { return current_->Ended(); }, length + kWaitMarginUsec);
      }
    }
    connection_.Unlock();
  }

 private:
  sound::PulseConnection connection_;
  sound::CueCache cache_;
  std::unique_ptr<sound::CueStream> current_;
};

PulseCuePlayer::PulseCuePlayer() : PulseCuePlayer(PulseCueOptions{}) {}

PulseCuePlayer::PulseCuePlayer(PulseCueOptions options) : impl_(std::make_unique<Impl>(options)) {}

PulseCuePlayer::~PulseCuePlayer() = default;

void PulseCuePlayer::Play(const char* fileName, bool wait) {
  impl_->Play(fileName, wait);
}

}  // namespace platform
