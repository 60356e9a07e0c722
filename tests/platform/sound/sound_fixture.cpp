#include "tests/platform/sound/sound_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

namespace sound_test {

bool ReturnsInTime(std::function<void()> call, std::chrono::seconds deadline) {
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    bool returned = false;
  };
  auto state = std::make_shared<State>();
  std::thread worker([state, call = std::move(call)] {
    call();
    std::lock_guard lock(state->mutex);
    state->returned = true;
    state->done.notify_all();
  });
  std::unique_lock lock(state->mutex);
  if (state->done.wait_for(lock, deadline, [&] { return state->returned; })) {
    lock.unlock();
    worker.join();
    return true;
  }
  worker.detach();
  return false;
}

StderrCapture::StderrCapture() {
  char pattern[] = "/tmp/quorvane-stderr-XXXXXX";
  const int fd = mkstemp(pattern);
  path_ = pattern;
  std::fflush(stderr);
  saved_ = dup(2);
  dup2(fd, 2);
  close(fd);
}

StderrCapture::~StderrCapture() {
  Finish();
}

std::string StderrCapture::Finish() {
  if (saved_ < 0) return {};
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
  saved_ = -1;
  std::string text = ReadBytes(path_);
  unlink(path_.c_str());
  return text;
}

std::unique_ptr<SoundServer> SoundServerTest::server_;
std::unique_ptr<MonitorRecorder> SoundServerTest::recorder_;
std::string SoundServerTest::skipReason_;
std::string SoundServerTest::setupProblem_;
bool SoundServerTest::serverUp_ = false;

void SoundServerTest::SetUpTestSuite() {
  ServerSetup setup;
  std::string problem;
  if (!ServerSetup::FromEnvironment(setup, problem)) {
    setupProblem_ = problem;
    return;
  }
  skipReason_ = SoundServer::Missing(setup);
  if (!skipReason_.empty()) return;
  server_ = std::make_unique<SoundServer>(setup);
  server_->ExportEnvironment();
  recorder_ = std::make_unique<MonitorRecorder>();
  RestartServer();
  // Cue names are resolved against the current directory, as in the program.
  std::filesystem::current_path(server_->FilesDir());
}

void SoundServerTest::TearDownTestSuite() {
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  recorder_.reset();
  server_.reset();
}

void SoundServerTest::SetUp() {
  ASSERT_EQ(setupProblem_, "");
  if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
  ASSERT_TRUE(serverUp_) << "the private sound server is not running";
  RecordProperty("sound_server", server_->Setup().Describe());
  // Where the sink suspends when idle, every test starts on a suspended sink, so its first
  // cue is the one that wakes it.
  if (SinkSuspends()) {
    ASSERT_TRUE(server_->WaitUntilSuspended()) << "the idle sink never suspended: " << server_->SinkState();
  }
}

bool SoundServerTest::SinkSuspends() {
  return server_ && server_->Setup().suspendOnIdle;
}

platform::PulseCueOptions SoundServerTest::Options() {
  platform::PulseCueOptions options;
  options.connectTimeout = std::chrono::seconds(10);
  return options;
}

void SoundServerTest::MakeTone(const std::string& name, Tone tone, int lengthMs, ToneFile format) {
  format.frequency = kFrequencies[tone];
  format.lengthMs = lengthMs;
  ASSERT_TRUE(WriteTone(name, format)) << name;
}

std::vector<HeardTone> SoundServerTest::HeardSince(std::size_t mark, int ms) {
  const std::size_t wanted = mark + static_cast<std::size_t>(SoundServer::kRate) * ms / 1000;
  if (SinkSuspends()) {
    // A suspended sink records nothing, so silence may never fill the time asked for;
    // what plays is recorded once it wakes the sink.
    recorder_->WaitForFrames(wanted, std::chrono::milliseconds(ms + 2000));
  } else {
    EXPECT_TRUE(recorder_->WaitForFrames(wanted)) << "the recording stopped";
  }
  std::vector<float> samples = recorder_->Since(mark);
  return FindTones(samples, SoundServer::kRate, kFrequencies);
}

void SoundServerTest::KillServer() {
  serverUp_ = false;
  recorder_->Stop();
  server_->Kill();
}

void SoundServerTest::RestartServer() {
  KillServer();
  const std::string problem = server_->Start();
  ASSERT_EQ(problem, "");
  if (SinkSuspends()) {
    // PipeWire's pulse server never readies a recording that must not wake the sink while
    // the sink sleeps: it is connected while something plays.
    ASSERT_EQ(server_->StartKeepAlive(), "");
    ASSERT_TRUE(recorder_->Start(server_->Address(), true));
    server_->StopKeepAlive();
  } else {
    ASSERT_TRUE(recorder_->Start(server_->Address(), false));
  }
  serverUp_ = true;
  // Warm-up: on a fresh server the first stream loses its first few milliseconds
  // as the sink adjusts its latency; one cue played first keeps that out of the
  // tests.
  ToneFile tone;
  tone.frequency = kFrequencies[kE];
  tone.lengthMs = 30;
  const std::string warmUp = server_->Dir() + "/warm-up.wav";
  ASSERT_TRUE(WriteTone(warmUp, tone));
  platform::PulseCuePlayer player(Options());
  const std::size_t mark = Mark();
  player.Play(warmUp.c_str(), true);
  HeardSince(mark, 300);
}

}  // namespace sound_test
