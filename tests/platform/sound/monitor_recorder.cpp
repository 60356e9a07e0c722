#include "tests/platform/sound/monitor_recorder.h"

#include <chrono>

#include "tests/platform/sound/sound_server.h"

namespace sound_test {

bool MonitorRecorder::Start(const std::string& address) {
  Stop();
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, SoundServer::kRate, 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(5000, &spec));
  stream_ = pa_simple_new(address.c_str(), "recorder", PA_STREAM_RECORD, "rec.monitor", "monitor", &spec,
                          nullptr, &attr, nullptr);
  if (stream_ == nullptr) return false;
  {
    std::lock_guard lock(mutex_);
    samples_.clear();
    running_ = true;
    stop_ = false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void MonitorRecorder::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  if (thread_.joinable()) thread_.join();
  if (stream_ != nullptr) pa_simple_free(stream_);
  stream_ = nullptr;
}

void MonitorRecorder::Run() {
  std::vector<float> chunk(SoundServer::kRate / 200);
  for (;;) {
    const bool ok = pa_simple_read(stream_, chunk.data(), chunk.size() * sizeof(float), nullptr) >= 0;
    std::lock_guard lock(mutex_);
    if (ok) samples_.insert(samples_.end(), chunk.begin(), chunk.end());
    if (!ok || stop_) {
      running_ = false;
      grown_.notify_all();
      return;
    }
    grown_.notify_all();
  }
}

std::size_t MonitorRecorder::Frames() {
  std::lock_guard lock(mutex_);
  return samples_.size();
}

bool MonitorRecorder::WaitForFrames(std::size_t count) {
  std::unique_lock lock(mutex_);
  return grown_.wait_for(lock, std::chrono::seconds(60), [&] {
    return samples_.size() >= count || !running_;
  }) && samples_.size() >= count;
}

std::vector<float> MonitorRecorder::Since(std::size_t from) {
  std::lock_guard lock(mutex_);
  if (from >= samples_.size()) return {};
  return std::vector<float>(samples_.begin() + static_cast<std::ptrdiff_t>(from), samples_.end());
}

}  // namespace sound_test
