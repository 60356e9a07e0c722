#pragma once
// Records the private sink's monitor in this process, so a test hears exactly
// what the server played.
#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace sound_test {

class MonitorRecorder {
 public:
  MonitorRecorder() = default;
  ~MonitorRecorder() { Stop(); }
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  // Starts recording "rec.monitor" of the server at address. Returns false when
  // the server refuses the stream. With letSinkSuspend the recording does not keep the
  // sink awake: while nothing plays it receives nothing, and it goes on when the sink
  // resumes; otherwise it runs in real time.
  bool Start(const std::string& address, bool letSinkSuspend);
  // Ends recording; also happens by itself when the server goes away.
  void Stop();

  // Frames recorded so far: a mark from which to take what follows.
  std::size_t Frames();
  // Waits until frames recorded reach count, or patience has passed. Returns whether
  // they did. Without patience the deadline only keeps a broken server from hanging
  // the test; it is far beyond any real delay.
  bool WaitForFrames(std::size_t count, std::chrono::milliseconds patience = std::chrono::seconds(60));
  // The samples from frame `from` to the end of the recording.
  std::vector<float> Since(std::size_t from);

 private:
  static void OnContextState(pa_context* context, void* userdata);
  static void OnStreamState(pa_stream* stream, void* userdata);
  static void OnRead(pa_stream* stream, std::size_t bytes, void* userdata);
  void Ended();

  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::mutex mutex_;
  std::condition_variable grown_;
  std::vector<float> samples_;
  bool running_ = false;
};

}  // namespace sound_test
