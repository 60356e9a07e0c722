#include "platform/linux/sysfs_stat_key.h"

#include <fcntl.h>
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

SysfsStatKey::SysfsStatKey(InterfaceSource source, std::string root)
    : source_(std::move(source)), root_(std::move(root)) {
  while (!root_.empty() && root_.back() == '/') root_.pop_back();
}

SysfsStatKey::~SysfsStatKey() {
  CloseFiles();
}

std::int32_t SysfsStatKey::Open(const char* keyName) {
  if (keyName == nullptr || std::strcmp(keyName, kStatsKey) != 0) return kStatFileNotFound;
  open_ = true;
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

void SysfsStatKey::Sync() {
  unsigned generation = source_.generation ? source_.generation() : 0;
  if (synced_ && generation == generation_) return;
  synced_ = true;
  generation_ = generation;
  CloseFiles();
  std::vector<std::string> names = source_.interfaces ? source_.interfaces() : std::vector<std::string>{};
  files_ok_ = !names.empty();
  for (const auto& name : names) {
    if (!SafeName(name)) {
      files_ok_ = false;
      break;
    }
    int tx = OpenCounter(root_, name, "tx_bytes");
    int rx = OpenCounter(root_, name, "rx_bytes");
    if (tx >= 0) tx_fds_.push_back(tx);
    if (rx >= 0) rx_fds_.push_back(rx);
    if (tx < 0 || rx < 0) {
      files_ok_ = false;
      break;
    }
  }
  // A partial sum would jump when the missing interface shows up; report nothing instead
  // until the interface set changes again.
  if (!files_ok_) CloseFiles();
}

bool SysfsStatKey::ReadTotal(const std::vector<int>& fds, std::uint64_t* total) const {
  std::uint64_t sum = 0;
  for (int fd : fds) {
    char buf[32];
    ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    const std::optional<std::uint64_t> value =
        ParseCounterText(std::string_view(buf, static_cast<std::size_t>(n)));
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
  if (data == nullptr) {
    *size = kValueSize;
    return kStatSuccess;
  }
  if (*size < kValueSize) {
    *size = kValueSize;
    return kStatMoreData;
  }
  std::uint64_t total = 0;
  if (!ReadTotal(xmit ? tx_fds_ : rx_fds_, &total)) return kStatFileNotFound;
  for (std::uint32_t i = 0; i < kValueSize; ++i) data[i] = static_cast<std::uint8_t>(total >> (8 * i));
  *size = kValueSize;
  return kStatSuccess;
}

}  // namespace platform
