/*
 * Answers the dial-up calls from scripted state held in memory. Listing order and status scripts
 * live in two containers that adding and removing change together, so a handle is listed exactly
 * when it is known. Status queries use up the scripts, and an accepted hang-up can change both
 * containers. Calls are logged after their effects, except an enumeration with a null argument,
 * which only counts as a protocol error.
 */
#include "platform/fake/fake_dialup.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace platform::fake {

HRASCONN FakeDialUp::Add(std::int32_t state) {
  const HRASCONN conn = next_++;
  conns_[conn] = {state};
  order_.push_back(conn);
  return conn;
}

void FakeDialUp::Script(HRASCONN conn, std::vector<Step> steps) {
  // An empty script is refused because GetConnectStatus takes the front step without checking, so
  // each known connection must keep at least one.
  if (!Known(conn) || steps.empty()) return;
  conns_[conn].assign(steps.begin(), steps.end());
}

void FakeDialUp::SetState(HRASCONN conn, std::int32_t state) {
  if (Known(conn)) conns_[conn] = {state};
}

void FakeDialUp::Remove(HRASCONN conn) {
  conns_.erase(conn);
  std::erase(order_, conn);
}

void FakeDialUp::ForceEnum(std::uint32_t result, std::optional<std::uint32_t> needed) {
  forced_.push_back({result, needed});
}

std::size_t FakeDialUp::CallsOf(Kind kind) const {
  return std::count_if(calls_.begin(), calls_.end(), [kind](const Call& c) { return c.kind == kind; });
}

std::vector<HRASCONN> FakeDialUp::HangUps() const {
  std::vector<HRASCONN> out;
  for (const Call& c : calls_)
    if (c.kind == Kind::HangUp) out.push_back(c.conn);
  return out;
}

std::uint32_t FakeDialUp::EnumConnections(RASCONNA* entries, std::uint32_t* cb, std::uint32_t* count) {
  // Runs before the needed size is computed, so a connection added here already counts in it.
  if (beforeEnum) beforeEnum();
  if (!entries || !cb || !count) {
    ++protocolErrors;
    return 87;  // invalid parameter
  }
  Call call{Kind::Enum};
  call.cbIn = *cb;
  if (*cb < sizeof(std::uint32_t) || entries[0].dwSize != sizeof(RASCONNA)) ++protocolErrors;
  const auto needed = static_cast<std::uint32_t>(order_.size() * sizeof(RASCONNA));
  std::uint32_t result = kRasSuccess;
  *count = 0;
  // A forced result bypasses the size check. With two connections listed, a forced
  // ERROR_BUFFER_TOO_SMALL reports 3 * 412 = 1236 bytes by default, while a forced success offered
  // 412 bytes fills one entry.
  if (!forced_.empty()) {
    const Forced f = forced_.front();
    forced_.pop_front();
    result = f.result;
    if (result == ERROR_BUFFER_TOO_SMALL)
      *cb = f.needed.value_or(static_cast<std::uint32_t>((order_.size() + 1) * sizeof(RASCONNA)));
  } else if (*cb < needed) {
    *cb = needed;
    result = ERROR_BUFFER_TOO_SMALL;
  }
  if (result == kRasSuccess) {
    // Whole entries only, and never past the size offered.
    const std::size_t room = call.cbIn / sizeof(RASCONNA);
    const std::size_t n = std::min(room, order_.size());
    for (std::size_t i = 0; i < n; ++i) {
      RASCONNA e{};
      e.dwSize = sizeof(RASCONNA);
      e.hrasconn = order_[i];
      const std::string name = "Connection " + std::to_string(order_[i]);
      std::strncpy(e.szEntryName, name.c_str(), RAS_MaxEntryName);
      std::memcpy(&entries[i], &e, sizeof e);
    }
    *count = claimedCount.value_or(static_cast<std::uint32_t>(n));
    *cb = static_cast<std::uint32_t>(n * sizeof(RASCONNA));
  }
  call.cbOut = *cb;
  call.count = *count;
  call.result = result;
  calls_.push_back(call);
  return result;
}

std::uint32_t FakeDialUp::GetConnectStatus(HRASCONN conn, RASCONNSTATUSA* status) {
  Call call{Kind::Status};
  call.conn = conn;
  if (!status || status->dwSize != sizeof(RASCONNSTATUSA)) ++protocolErrors;
  auto it = conns_.find(conn);
  std::uint32_t result = ERROR_INVALID_HANDLE;
  if (status && it != conns_.end()) {
    std::deque<Step>& steps = it->second;
    // Copied, because popping the step or removing the connection destroys the original. The last
    // step is not popped: a script of 5 then 14 answers 5, 14, 14.
    const Step step = steps.front();
    if (steps.size() > 1) steps.pop_front();
    if (step) {
      status->rasconnstate = *step;
      result = kRasSuccess;
    } else {
      Remove(conn);
    }
  }
  call.result = result;
  calls_.push_back(call);
  return result;
}

std::uint32_t FakeDialUp::HangUp(HRASCONN conn) {
  std::uint32_t result = Known(conn) ? kRasSuccess : ERROR_INVALID_HANDLE;
  // A preset result wins even for an unknown handle, but the effect below still needs a known one.
  if (auto it = hangUpResults_.find(conn); it != hangUpResults_.end()) result = it->second;
  if (result == kRasSuccess && Known(conn)) {
    if (hangUpEffect == HangUpEffect::Remove) Remove(conn);
    if (hangUpEffect == HangUpEffect::Disconnect) SetState(conn, RASCS_Disconnected);
  }
  Call call{Kind::HangUp};
  call.conn = conn;
  call.result = result;
  calls_.push_back(call);
  if (trace_) trace_->Add("hangup " + std::to_string(conn) + " -> " + std::to_string(result));
  return result;
}

}  // namespace platform::fake
