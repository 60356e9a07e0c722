#pragma once
// The bytes of one fuzz input, taken from the front as the structured targets need them.
// Past the end every read gives zeros, so any input builds something.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t U16() { return Byte() | (Byte() << 8); }
  std::uint32_t U32() { return U16() | (U16() << 16); }
  // A value below n (n > 0).
  std::uint32_t Below(std::uint32_t n) { return (n <= 256 ? Byte() : U32()) % n; }
  bool Flag() { return Byte() & 1; }

  // Up to n bytes, fewer when the input runs out.
  std::string Bytes(std::size_t n) {
    const std::size_t take = n < size_ - at_ ? n : size_ - at_;
    std::string out(reinterpret_cast<const char*>(data_ + at_), take);
    at_ += take;
    return out;
  }
  std::string Rest() { return Bytes(size_ - at_); }
  bool Empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace fuzz
