#pragma once
// The dial-up adapter's byte counters, read like values of an open statistics key:
// "Dial-Up Adapter\BytesXmit" and "Dial-Up Adapter\BytesRecvd". Values are opaque
// byte strings; the monitor only compares them.
#include <cstdint>

namespace platform {

inline constexpr const char* kStatsKey = "PerfStats\\StatData";
inline constexpr const char* kBytesXmit = "Dial-Up Adapter\\BytesXmit";
inline constexpr const char* kBytesRecvd = "Dial-Up Adapter\\BytesRecvd";

inline constexpr std::int32_t kStatSuccess = 0;
inline constexpr std::int32_t kStatFileNotFound = 2;
inline constexpr std::int32_t kStatInvalidHandle = 6;
inline constexpr std::int32_t kStatMoreData = 234;

class StatKey {
 public:
  virtual ~StatKey() = default;
  // Opens the statistics key (read only). Returns 0 on success.
  virtual std::int32_t Open(const char* keyName) = 0;
  virtual void Close() = 0;
  // Registry-style query. With data == nullptr, sets *size to the value's length.
  // Otherwise copies the value into data when *size is large enough (setting *size to the
  // length) and returns 0; when it is too small, copies nothing, sets *size to the length
  // and returns kStatMoreData. Never writes more than the *size passed in.
  virtual std::int32_t QueryValue(const char* valueName, std::uint8_t* data, std::uint32_t* size) = 0;
};

}  // namespace platform
