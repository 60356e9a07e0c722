#pragma once
// An XPM picture made of the input's lines, each in a heap block of its own size and with
// no null line after the last, as the compiled-in arrays are: a read past a string or past
// the array is a fault the address sanitizer sees.
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace fuzz {

class XpmLines {
 public:
  XpmLines(const std::uint8_t* data, std::size_t size) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size && blocks_.size() < kMaxLines; ++i) {
      if (i == size || data[i] == '\n') {
        auto block = std::make_unique<char[]>(i - start + 1);
        std::memcpy(block.get(), data + start, i - start);  // a NUL inside ends the line early
        blocks_.push_back(std::move(block));
        start = i + 1;
      }
    }
    pointers_.reserve(blocks_.size());
    for (const auto& block : blocks_) pointers_.push_back(block.get());
  }
  std::span<const char* const> Lines() const { return pointers_; }

 private:
  static constexpr std::size_t kMaxLines = 4096;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<const char*> pointers_;
};

}  // namespace fuzz
