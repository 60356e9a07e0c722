// The beacon and the traffic lights while on line.
#include <cstring>

#include "monitor/monitor.h"

namespace monitor {

namespace {

// The beacon picture each animation step shows, as an index into the frames Image1..Image9:
// step 1 the dark lamp, steps 2 to 8 Image8 down to Image2.
constexpr int kFrameOfStep[9] = {0, 0, 7, 6, 5, 4, 3, 2, 1};

}  // namespace

// A counter value is an opaque run of bytes that fits the 20-byte sample. The sample is
// zero-filled before each read, so a shorter value compares with zeros after it. A value
// that cannot be read (no key, no value, a failed query) or that is longer than the
// sample yields no sample at all: it counts as unchanged at this tick, so its light shows
// idle, no click plays and the stored previous value is kept. A longer value is never
// read, so nothing is written past the sample.
bool Monitor::ReadCounter(const char* valueName, std::uint8_t (&sample)[kSampleBytes]) {
  std::memset(sample, 0, kSampleBytes);
  platform::StatKey* key = state.perfKey;
  if (!key) return false;
  std::uint32_t size = 0;
  if (key->QueryValue(valueName, nullptr, &size) != platform::kStatSuccess) return false;
  if (size > kSampleBytes) return false;
  return key->QueryValue(valueName, sample, &size) == platform::kStatSuccess;
}

void Monitor::Timer1Timer() {
  // Runs every 70 ms while on line: everything here lives on the stack.
  for (fw::Picture* frame : w_.beacon) frame->SetVisible(false);
  const int step = state.animFrame >= 1 && state.animFrame <= 8 ? state.animFrame : 1;
  w_.beacon[kFrameOfStep[step]]->SetVisible(true);
  // The dark lamp is shown only once in the program's life; the turn goes on from step 2.
  if (++state.animFrame > 8) state.animFrame = 2;

  // Both counters are sampled before either is compared.
  std::uint8_t xmit[kSampleBytes];
  std::uint8_t recvd[kSampleBytes];
  const bool xmitRead = ReadCounter(platform::kBytesXmit, xmit);
  const bool recvdRead = ReadCounter(platform::kBytesRecvd, recvd);

  if (xmitRead && std::memcmp(xmit, state.prevXmit, kSampleBytes) != 0) {
    PlayCue("SndRcv.wav", false);
    w_.Image13.SetVisible(true);
    w_.Image11.SetVisible(false);
  } else {
    w_.Image13.SetVisible(false);
    w_.Image11.SetVisible(true);
  }
  if (recvdRead && std::memcmp(recvd, state.prevRecvd, kSampleBytes) != 0) {
    PlayCue("SndRcv.wav", false);
    w_.Image12.SetVisible(true);
    w_.Image10.SetVisible(false);
  } else {
    w_.Image12.SetVisible(false);
    w_.Image10.SetVisible(true);
  }

  if (xmitRead) std::memcpy(state.prevXmit, xmit, kSampleBytes);
  if (recvdRead) std::memcpy(state.prevRecvd, recvd, kSampleBytes);
}

}  // namespace monitor
