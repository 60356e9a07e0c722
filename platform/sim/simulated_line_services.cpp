// The simulated line's answers as the dial-up service and as the statistics key.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/sim/simulated_line.h"

namespace platform {
namespace {

constexpr std::string_view kDeviceType = "modem";
constexpr std::string_view kDeviceName = "Quorvane Simulated Modem";
constexpr std::uint32_t kEntrySize = sizeof(RASCONNA);
constexpr std::uint32_t kCounterSize = 8;

// Copies text into a fixed, zero-filled field, cutting it to leave room for the terminator.
template <std::size_t N>
void CopyField(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

std::uint32_t SimulatedLine::EnumConnections(RASCONNA* entries, std::uint32_t* cb, std::uint32_t* count) {
  Advance();
  if (cb == nullptr || count == nullptr) return kErrorInvalidParameter;
  // The caller must announce the entry layout it expects, as with the real service.
  if (entries != nullptr && *cb >= sizeof(entries->dwSize) && entries->dwSize != kEntrySize) {
    return kErrorInvalidSize;
  }
  const auto listed = static_cast<std::uint32_t>(connections_.size());
  const std::uint32_t needed = listed * kEntrySize;
  if (!enumResults_.empty()) {
    const std::uint32_t injected = enumResults_.front();
    enumResults_.pop_front();
    if (injected == ERROR_BUFFER_TOO_SMALL) {
      // Even an empty line asks for room for one entry, so the caller's retry is well formed.
      *cb = std::max(needed, kEntrySize);
      *count = listed;
    } else {
      *count = 0;
    }
    return injected;
  }
  const std::uint32_t room = entries == nullptr ? 0 : *cb;
  if (room < needed) {
    *cb = needed;
    *count = listed;
    return ERROR_BUFFER_TOO_SMALL;
  }
  for (std::uint32_t i = 0; i < listed; ++i) {
    RASCONNA& entry = entries[i];
    entry.dwSize = kEntrySize;
    entry.hrasconn = connections_[i].handle;
    CopyField(entry.szEntryName, connections_[i].name);
    CopyField(entry.szDeviceType, kDeviceType);
    CopyField(entry.szDeviceName, kDeviceName);
  }
  *cb = needed;
  *count = listed;
  return kRasSuccess;
}

std::uint32_t SimulatedLine::GetConnectStatus(HRASCONN conn, RASCONNSTATUSA* status) {
  Advance();
  if (status == nullptr) return kErrorInvalidParameter;
  if (status->dwSize != sizeof(RASCONNSTATUSA)) return kErrorInvalidSize;
  const Connection* found = Find(conn);
  if (found == nullptr) return ERROR_INVALID_HANDLE;
  status->rasconnstate = found->state;
  status->dwError = 0;
  CopyField(status->szDeviceType, kDeviceType);
  CopyField(status->szDeviceName, kDeviceName);
  return kRasSuccess;
}

std::uint32_t SimulatedLine::HangUp(HRASCONN conn) {
  Advance();
  if (!hangUpResults_.empty()) {
    const std::uint32_t injected = hangUpResults_.front();
    hangUpResults_.pop_front();
    return injected;
  }
  Connection* found = Find(conn);
  if (found == nullptr) return ERROR_INVALID_HANDLE;
  // A second hang-up of a line already going down is accepted without delaying its drop.
  if (!found->hungUp) {
    Settle(*found, now_);
    found->state = RASCS_Disconnected;
    found->hungUp = true;
    found->vanishAt = now_ + kHangUpDropMs;
  }
  return kRasSuccess;
}

std::int32_t SimulatedLine::Open(const char* keyName) {
  if (keyName == nullptr || std::string_view(keyName) != kStatsKey) return kStatFileNotFound;
  keyOpen_ = true;
  return kStatSuccess;
}

void SimulatedLine::Close() {
  keyOpen_ = false;
}

std::int32_t SimulatedLine::QueryValue(const char* valueName, std::uint8_t* data, std::uint32_t* size) {
  if (!keyOpen_ || valueName == nullptr) return kStatFileNotFound;
  const std::string_view name(valueName);
  if (name != kBytesXmit && name != kBytesRecvd) return kStatFileNotFound;
  if (size == nullptr) return kStatInvalidParameter;
  if (data == nullptr) {
    *size = kCounterSize;
    return kStatSuccess;
  }
  if (*size < kCounterSize) {
    *size = kCounterSize;
    return kStatMoreData;
  }
  Advance();
  std::uint64_t total = Total(name == kBytesXmit);
  for (std::uint32_t i = 0; i < kCounterSize; ++i) {
    data[i] = static_cast<std::uint8_t>(total & 0xFF);
    total >>= 8;
  }
  *size = kCounterSize;
  return kStatSuccess;
}

}  // namespace platform
