#pragma once
// The block of connection entries one listing fills. It lives for one handler call and
// its memory goes back when the object goes out of scope, whatever path the handler takes.
#include <cstddef>
#include <cstdint>

#include "platform/dialup.h"

namespace monitor {

// Where connection lists take their memory from. Tests put in one that runs out.
struct ListMemory {
  // Like realloc: the block grown to `bytes` with its contents kept, or nullptr with the
  // old block untouched. A null block asks for a fresh one.
  void* (*resize)(void* block, std::size_t bytes);
  void (*release)(void* block);
};

// The process heap.
ListMemory HeapMemory();

class ConnectionList {
 public:
  explicit ConnectionList(const ListMemory& memory);
  ~ConnectionList();
  ConnectionList(const ConnectionList&) = delete;
  ConnectionList& operator=(const ConnectionList&) = delete;

  // Makes the block hold at least `bytes`, keeping what it holds; new bytes are zero. The
  // block never shrinks, so an entry already in it stays readable. Returns false when the
  // memory cannot be had; the block then stays as it was.
  bool Reserve(std::uint32_t bytes);

  platform::RASCONNA* Entries() { return static_cast<platform::RASCONNA*>(block_); }
  std::uint32_t Capacity() const { return bytes_; }

  // Records how many entries a successful listing filled. `offered` is the size the
  // service was allowed to fill; a count beyond it, or beyond the block, is not believed.
  void SetFilled(std::uint32_t count, std::uint32_t offered);
  std::size_t Size() const { return size_; }
  platform::HRASCONN Handle(std::size_t i) const;

 private:
  ListMemory memory_;
  void* block_ = nullptr;
  std::uint32_t bytes_ = 0;
  std::size_t size_ = 0;
};

}  // namespace monitor
