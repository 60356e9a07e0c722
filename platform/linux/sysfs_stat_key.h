#pragma once
// The dial-up byte counters from sysfs: "Dial-Up Adapter\BytesXmit" and "...\BytesRecvd"
// are the sums of tx_bytes and rx_bytes over the dial-up interfaces, given as an 8-byte
// little-endian number. The statistics files stay open and are read with pread, so a
// monitor tick neither opens a file nor touches the heap. They are opened again when the
// interface set's generation changes, and after a failed read or open, at most once a
// second while interfaces are wanted: pppd's interface goes away between calls and comes
// back under the same name, and the old descriptors never read again.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/counters.h"

namespace platform {

class SysfsStatKey : public StatKey {
 public:
  // Where the interface names come from. generation() is asked at every query and must be
  // cheap; interfaces() only when the generation differs from the last one seen.
  struct InterfaceSource {
    std::function<unsigned()> generation;
    std::function<std::vector<std::string>()> interfaces;
  };

  // Milliseconds of a monotonic clock; the system's when none is given.
  using Clock = std::function<std::uint64_t()>;

  // root is the directory that holds sys/class/net ("/" on a live system).
  explicit SysfsStatKey(InterfaceSource source, std::string root = "/", Clock nowMs = {});
  ~SysfsStatKey() override;
  SysfsStatKey(const SysfsStatKey&) = delete;
  SysfsStatKey& operator=(const SysfsStatKey&) = delete;

  // Only kStatsKey opens; the key is read-only by nature.
  std::int32_t Open(const char* keyName) override;
  void Close() override;
  // kStatFileNotFound for an unknown value name, when there is no interface, when an
  // interface has no statistics files or when a read fails.
  std::int32_t QueryValue(const char* valueName, std::uint8_t* data, std::uint32_t* size) override;

  static constexpr std::uint32_t kValueSize = 8;
  static constexpr std::uint64_t kRetryMs = 1000;

 private:
  void Sync();
  void OpenFiles();
  void CloseFiles();
  std::uint64_t NowMs() const;
  bool ReadTotal(const std::vector<int>& fds, std::uint64_t* total) const;

  InterfaceSource source_;
  std::string root_;
  Clock nowMs_;
  std::vector<std::string> names_;   // the interfaces of the current generation
  std::uint64_t lastAttemptMs_ = 0;  // the last open, or the read that failed
  bool open_ = false;
  bool synced_ = false;
  unsigned generation_ = 0;
  bool files_ok_ = false;
  std::vector<int> tx_fds_;
  std::vector<int> rx_fds_;
};

}  // namespace platform
