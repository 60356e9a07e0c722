/*
 * Serves a sent or received byte total by summing one counter file per network interface, read
 * through descriptors kept open between queries. A valid query runs Sync, which refreshes the
 * interface names when the generation changes or retries failed opens, and then ReadTotal adds up
 * the counters. files_ok_ is true only while both descriptor lists cover all of names_. Open must
 * come before QueryValue; Close releases the descriptors.
 */
#include "platform/linux/sysfs_stat_key.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/linux/counter_text.h"

namespace platform {

namespace {

constexpr std::int32_t kErrorInvalidParameter = 87;

// Interface names come from another process; one that could walk out of the directory
// is treated as missing.
bool SafeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

int OpenCounter(const std::string& root, const std::string& name, const char* file) {
  std::string path = root + "/sys/class/net/" + name + "/statistics/" + file;
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

// Trailing slashes are cut because the paths built later add their own: "/" becomes an empty root,
// which gives /sys/class/net/ and so on.
SysfsStatKey::SysfsStatKey(InterfaceSource source, std::string root, Clock nowMs)
    : source_(std::move(source)), root_(std::move(root)), nowMs_(std::move(nowMs)) {
  while (!root_.empty() && root_.back() == '/') root_.pop_back();
}

SysfsStatKey::~SysfsStatKey() {
  CloseFiles();
}

std::int32_t SysfsStatKey::Open(const char* keyName) {
  if (keyName == nullptr || std::strcmp(keyName, kStatsKey) != 0) return kStatFileNotFound;
  open_ = true;
  // Makes the next query fetch the names again, even if the generation has not changed.
  synced_ = false;
  return kStatSuccess;
}

void SysfsStatKey::Close() {
  open_ = false;
  synced_ = false;
  CloseFiles();
}

void SysfsStatKey::CloseFiles() {
  for (int fd : tx_fds_) ::close(fd);
  for (int fd : rx_fds_) ::close(fd);
  tx_fds_.clear();
  rx_fds_.clear();
  files_ok_ = false;
}

std::uint64_t SysfsStatKey::NowMs() const {
  if (nowMs_) return nowMs_();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000u;
}

void SysfsStatKey::Sync() {
  // Without a generation callback the number stays 0, so the names are fetched once per Open.
  unsigned generation = source_.generation ? source_.generation() : 0;
  if (synced_ && generation == generation_) {
    // After a failure at 5000 ms, a query at 5999 returns here and one at 6000 tries the files
    // again.
    if (files_ok_ || names_.empty() || NowMs() - lastAttemptMs_ < kRetryMs) return;
    OpenFiles();
    return;
  }
  synced_ = true;
  generation_ = generation;
  names_ = source_.interfaces ? source_.interfaces() : std::vector<std::string>{};
  OpenFiles();
}

void SysfsStatKey::OpenFiles() {
  CloseFiles();
  lastAttemptMs_ = NowMs();
  // An empty set counts as not ready, so a query answers "not found" instead of a total of zero.
  files_ok_ = !names_.empty();
  for (const auto& name : names_) {
    if (!SafeName(name)) {
      // No later attempt can do better with this set.
      names_.clear();
      files_ok_ = false;
      break;
    }
    int tx = OpenCounter(root_, name, "tx_bytes");
    int rx = OpenCounter(root_, name, "rx_bytes");
    // Whichever of the two did open is stored before the check, so that CloseFiles below also
    // closes it.
    if (tx >= 0) tx_fds_.push_back(tx);
    if (rx >= 0) rx_fds_.push_back(rx);
    if (tx < 0 || rx < 0) {
      files_ok_ = false;
      break;
    }
  }
  // A partial sum would jump when the missing interface shows up; report nothing instead
  // until every file opens.
  if (!files_ok_) CloseFiles();
}

bool SysfsStatKey::ReadTotal(const std::vector<int>& fds, std::uint64_t* total) const {
  std::uint64_t sum = 0;
  for (int fd : fds) {
    char buf[32];
    // Reading at offset 0 needs no seek, so the same descriptor can be read again at the next
    // query.
    ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    const std::optional<std::uint64_t> value =
        ParseCounterText(std::string_view(buf, static_cast<std::size_t>(n)));
    // One counter that cannot be read or parsed fails the whole sum, and *total stays unwritten.
    if (!value) return false;
    sum += *value;
  }
  *total = sum;
  return true;
}

std::int32_t SysfsStatKey::QueryValue(const char* valueName, std::uint8_t* data, std::uint32_t* size) {
  if (!open_) return kStatInvalidHandle;
  if (valueName == nullptr || size == nullptr) return kErrorInvalidParameter;
  bool xmit = std::strcmp(valueName, kBytesXmit) == 0;
  if (!xmit && std::strcmp(valueName, kBytesRecvd) != 0) return kStatFileNotFound;
  Sync();
  if (!files_ok_) return kStatFileNotFound;
  // A null buffer asks only for the size, but gets it only while the files are open.
  if (data == nullptr) {
    *size = kValueSize;
    return kStatSuccess;
  }
  if (*size < kValueSize) {
    *size = kValueSize;
    return kStatMoreData;
  }
  std::uint64_t total = 0;
  if (!ReadTotal(xmit ? tx_fds_ : rx_fds_, &total)) {
    // The files are stale (the interface went away, or says something that is not a
    // count): they are opened afresh a second from now.
    CloseFiles();
    lastAttemptMs_ = NowMs();
    return kStatFileNotFound;
  }
  // Low byte first whatever the host's byte order: a total of 258 is stored as 2, 1 and six zeros.
  for (std::uint32_t i = 0; i < kValueSize; ++i) data[i] = static_cast<std::uint8_t>(total >> (8 * i));
  *size = kValueSize;
  return kStatSuccess;
}

}  // namespace platform
