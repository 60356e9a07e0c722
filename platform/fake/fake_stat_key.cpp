/*
 * Serves byte values from a map through the size-then-read protocol, with failures switched on per
 * value. The setters work whether or not the key is open, but queries need a successful Open
 * first. The failure flags belong to the stored value, so they can be set only once the value
 * exists, and they vanish when it is erased.
 */
#include "platform/fake/fake_stat_key.h"

#include <algorithm>
#include <cstring>

namespace platform::fake {

void FakeStatKey::Set(std::string_view name, std::vector<std::uint8_t> bytes) {
  auto it = values_.find(name);
  if (it == values_.end()) it = values_.emplace(std::string(name), Value{}).first;
  // Only the bytes are replaced; failure flags set earlier stay in force.
  it->second.bytes = std::move(bytes);
}

void FakeStatKey::SetCounter(std::string_view name, std::uint64_t value, std::size_t width) {
  std::vector<std::uint8_t> bytes(width, 0);
  // The second bound keeps the shift below 64 bits. Wider counters end in zeros and narrower ones
  // lose their high bytes, so 300 in one byte becomes 44.
  for (std::size_t i = 0; i < width && i < sizeof value; ++i)
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  Set(name, std::move(bytes));
}

void FakeStatKey::Erase(std::string_view name) {
  if (auto it = values_.find(name); it != values_.end()) values_.erase(it);
}

void FakeStatKey::FailSize(std::string_view name, bool fail) {
  if (auto it = values_.find(name); it != values_.end()) it->second.failSize = fail;
}

void FakeStatKey::FailRead(std::string_view name, bool fail) {
  if (auto it = values_.find(name); it != values_.end()) it->second.failRead = fail;
}

std::int32_t FakeStatKey::Open(const char* keyName) {
  ++opens_;
  openedName_ = keyName ? keyName : "";
  if (failOpen) return kStatFileNotFound;
  open_ = true;
  return kStatSuccess;
}

void FakeStatKey::Close() {
  ++closes_;
  open_ = false;
}

std::int32_t FakeStatKey::QueryValue(const char* valueName, std::uint8_t* data, std::uint32_t* size) {
  // No allocation on this path: the monitor's traffic tick must not touch the heap.
  ++queries_;
  if (!open_) return kStatInvalidHandle;
  if (!valueName || !size) return kStatFileNotFound;
  auto it = values_.find(std::string_view(valueName));
  if (it == values_.end()) return kStatFileNotFound;
  const Value& v = it->second;
  const auto length = static_cast<std::uint32_t>(v.bytes.size());
  if (!data) {
    if (v.failSize) return kStatFileNotFound;
    *size = length;
    return kStatSuccess;
  }
  // Noted before the failure and size checks, so refused reads count too.
  largestOffered_ = std::max(largestOffered_, *size);
  if (v.failRead) return kStatFileNotFound;
  if (*size < length) {
    *size = length;
    return kStatMoreData;
  }
  if (length) std::memcpy(data, v.bytes.data(), length);
  *size = length;
  return kStatSuccess;
}

}  // namespace platform::fake
