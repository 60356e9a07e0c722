#include "monitor/monitor.h"

namespace monitor {

void Monitor::PlayCue(const char* fileName, bool wait) {
  // A missing file or sound device is silence; the handler goes on as if the cue had played.
  s_.cues.Play(fileName, wait);
}

}  // namespace monitor
