#pragma once
// Records the private sink's monitor in this process, so a test hears exactly
// what the server played.
#include <pulse/simple.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sound_test {

class MonitorRecorder {
 public:
  MonitorRecorder() = default;
  ~MonitorRecorder() { Stop(); }
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  // Starts recording "rec.monitor" of the server at address. Returns false when
  // the server refuses the stream.
  bool Start(const std::string& address);
  // Ends recording; also happens by itself when the server goes away.
  void Stop();

  // Frames recorded so far: a mark from which to take what follows.
  std::size_t Frames();
  // Waits until frames recorded reach count. The deadline only keeps a broken
  // server from hanging the test; it is far beyond any real delay.
  bool WaitForFrames(std::size_t count);
  // The samples from frame `from` to the end of the recording.
  std::vector<float> Since(std::size_t from);

 private:
  void Run();

  pa_simple* stream_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable grown_;
  std::vector<float> samples_;
  bool running_ = false;
  bool stop_ = false;
};

}  // namespace sound_test
