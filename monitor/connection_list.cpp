#include "monitor/connection_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/host.h"
#include "framework/message_box.h"
#include "monitor/monitor.h"

namespace monitor {

using platform::RASCONNA;

ListMemory HeapMemory() {
  return {[](void* block, std::size_t bytes) { return std::realloc(block, bytes); },
          [](void* block) { std::free(block); }};
}

ConnectionList::ConnectionList(const ListMemory& memory) : memory_(memory) {}

ConnectionList::~ConnectionList() {
  if (block_) memory_.release(block_);
}

bool ConnectionList::Reserve(std::uint32_t bytes) {
  if (block_ && bytes <= bytes_) return true;
  void* grown = memory_.resize(block_, bytes == 0 ? 1 : bytes);
  if (!grown) return false;
  std::memset(static_cast<char*>(grown) + bytes_, 0, bytes - bytes_);
  block_ = grown;
  bytes_ = bytes;
  return true;
}

void ConnectionList::SetFilled(std::uint32_t count, std::uint32_t offered) {
  const std::size_t room = std::min(offered, bytes_) / sizeof(RASCONNA);
  size_ = std::min<std::size_t>(count, room);
}

platform::HRASCONN ConnectionList::Handle(std::size_t i) const {
  return static_cast<const RASCONNA*>(block_)[i].hrasconn;
}

std::uint32_t Monitor::EnumerateConnections(ConnectionList& list) {
  // Room for one entry first; the service asks for more when there are several.
  if (!list.Reserve(sizeof(RASCONNA))) return platform::ERROR_NOT_ENOUGH_MEMORY;
  list.Entries()[0].dwSize = sizeof(RASCONNA);
  std::uint32_t cb = sizeof(RASCONNA);
  std::uint32_t count = 0;
  std::uint32_t offered = cb;
  std::uint32_t result = s_.ras.EnumConnections(list.Entries(), &cb, &count);
  if (result == platform::ERROR_BUFFER_TOO_SMALL) {
    if (!list.Reserve(cb)) return platform::ERROR_NOT_ENOUGH_MEMORY;
    // The second answer is final, whatever it is: a connection that came up between the
    // two calls is found at the next look.
    offered = cb;
    result = s_.ras.EnumConnections(list.Entries(), &cb, &count);
  } else if (result != platform::kRasSuccess) {
    ShowListError();
  }
  if (result == platform::kRasSuccess) list.SetFilled(count, offered);
  return result;
}

void Monitor::ShowListError() {
  // The box is modal but timers keep firing under it, so a tick can find the same error
  // again before the user has closed it. One box says it all: a nested failure only
  // returns its result.
  if (listErrorOpen_) return;
  listErrorOpen_ = true;
  struct Reopen {
    bool& open;
    ~Reopen() { open = false; }
  } reopen{listErrorOpen_};
  // "alocating" is the product's own text, spelling and all: keep it as it is.
  (void)w_.app.GetHost().Boxes().Show("Error alocating memory", "Quorvane", fw::MB_OK | fw::MB_ICONERROR);
}

}  // namespace monitor
