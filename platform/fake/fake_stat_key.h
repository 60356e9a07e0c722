#pragma once
// A statistics key for tests: byte values set by the test, with failures on demand. It
// keeps the registry-style contract (a size query, then a read into a buffer of the size
// given) and records the largest buffer a caller offered, so a test can see what a read
// was allowed to write.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/counters.h"

namespace platform::fake {

class FakeStatKey : public StatKey {
 public:
  // The value's bytes; any length, longer than any sample included.
  void Set(std::string_view name, std::vector<std::uint8_t> bytes);
  // A counter as `width` little-endian bytes.
  void SetCounter(std::string_view name, std::uint64_t value, std::size_t width = 4);
  void Erase(std::string_view name);
  // Make the size query or the read of one value fail (kStatFileNotFound).
  void FailSize(std::string_view name, bool fail);
  void FailRead(std::string_view name, bool fail);
  // Open fails and the key stays closed: every query then fails (kStatInvalidHandle).
  bool failOpen = false;

  bool IsOpen() const { return open_; }
  int Opens() const { return opens_; }
  int Closes() const { return closes_; }
  const std::string& OpenedName() const { return openedName_; }
  std::size_t Queries() const { return queries_; }
  // The largest size a caller offered along with a data buffer.
  std::uint32_t LargestBufferOffered() const { return largestOffered_; }

  // StatKey
  std::int32_t Open(const char* keyName) override;
  void Close() override;
  std::int32_t QueryValue(const char* valueName, std::uint8_t* data, std::uint32_t* size) override;

 private:
  struct Value {
    std::vector<std::uint8_t> bytes;
    bool failSize = false;
    bool failRead = false;
  };
  std::map<std::string, Value, std::less<>> values_;
  bool open_ = false;
  int opens_ = 0, closes_ = 0;
  std::string openedName_;
  std::size_t queries_ = 0;
  std::uint32_t largestOffered_ = 0;
};

}  // namespace platform::fake
