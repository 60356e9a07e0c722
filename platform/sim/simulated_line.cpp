// The simulated line's timeline: script events, cycles, hang-ups and the traffic totals.
#include "platform/sim/simulated_line.h"

#include <algorithm>
#include <utility>

#include "platform/sim/traffic.h"

namespace platform {

// An empty clock function is allowed: time then stays at 0 and only events at offset 0 can run.
SimulatedLine::SimulatedLine(Scenario scenario, std::function<std::uint64_t()> nowMs)
    : scenario_(std::move(scenario)), nowMs_(std::move(nowMs)) {
  now_ = nowMs_ ? nowMs_() : 0;
  StartCycle(now_);
}

// Replays everything due since the last call, one happening at a time, and passes on each one's
// own time instead of the present. A late call may run through several cycles this way, and the
// byte totals come out as if it had been asked all along.
void SimulatedLine::Advance() {
  const std::uint64_t now = std::max(now_, nowMs_ ? nowMs_() : 0);
  enum class Next { kNone, kVanish, kEvent, kCycleEnd };
  // Each pass carries out the earliest happening that is due. At equal times a hang-up's
  // vanishing goes first, since it may start a new cycle that replaces the old one's events.
  for (;;) {
    Next next = Next::kNone;
    std::uint64_t nextAt = 0;
    auto earlier = [&](Next kind, std::uint64_t at) {
      // The comparison is strict, so at equal times the candidate offered first wins: a vanishing,
      // then an event, then the cycle's end.
      if (at > now || (next != Next::kNone && at >= nextAt)) return false;
      next = kind;
      nextAt = at;
      return true;
    };
    std::size_t vanishing = 0;
    for (std::size_t i = 0; i < connections_.size(); ++i) {
      if (connections_[i].hungUp && earlier(Next::kVanish, connections_[i].vanishAt)) vanishing = i;
    }
    if (nextEvent_ < scenario_.events.size())
      earlier(Next::kEvent, cycleStart_ + scenario_.events[nextEvent_].atMs);
    // The parser keeps every event of a cycle before the cycle's end, so none is skipped.
    if (scenario_.repeatMs) earlier(Next::kCycleEnd, cycleStart_ + *scenario_.repeatMs);
    if (next == Next::kNone) break;
    if (next == Next::kVanish) {
      Vanish(vanishing, nextAt);
    } else if (next == Next::kEvent) {
      ++nextEvent_;
      Apply(scenario_.events[nextEvent_ - 1], nextAt);
    } else {
      StartCycle(nextAt);
    }
  }
  // Moved only after the loop, when every connection is up to date for Total to count up to this
  // time.
  now_ = now;
}

void SimulatedLine::StartCycle(std::uint64_t at) {
  // Traffic must be settled before the list is cleared, or the bytes since the last change would
  // be lost and the totals would go back. The totals and nextHandle_ carry over into the new
  // cycle.
  for (Connection& conn : connections_) Settle(conn, at);
  connections_.clear();
  slotHandles_.assign(scenario_.slots, 0);
  enumResults_.clear();
  hangUpResults_.clear();
  cycleStart_ = at;
  nextEvent_ = 0;
}

void SimulatedLine::Apply(const ScenarioEvent& event, std::uint64_t at) {
  switch (event.op) {
    case ScenarioOp::kConnect: {
      Connection conn;
      conn.handle = nextHandle_++;
      conn.slot = event.slot;
      conn.name = event.name;
      conn.since = at;
      connections_.push_back(std::move(conn));
      // Slots remember handles, not positions, because erasing a connection shifts those behind
      // it.
      slotHandles_[event.slot] = connections_.back().handle;
      return;
    }
    case ScenarioOp::kInjectEnum:
      enumResults_.push_back(event.code);
      return;
    case ScenarioOp::kInjectHangUp:
      hangUpResults_.push_back(event.code);
      return;
    default:
      break;
  }
  // A slot whose connection has gone holds 0, for which Find returns null, so its remaining events
  // do nothing.
  Connection* conn = Find(slotHandles_[event.slot]);
  // A hung-up connection drops on its own schedule; the script no longer steers it.
  if (conn == nullptr || conn->hungUp) return;
  // Must come before the change below, so that the time already passed is charged at the old
  // state, rate and burst.
  Settle(*conn, at);
  switch (event.op) {
    case ScenarioOp::kState:
      conn->state = event.state;
      break;
    case ScenarioOp::kRate:
      conn->txRate = event.tx.value_or(conn->txRate);
      conn->rxRate = event.rx.value_or(conn->rxRate);
      break;
    case ScenarioOp::kBurst:
      conn->txBurst = event.tx.value_or(conn->txBurst);
      conn->rxBurst = event.rx.value_or(conn->rxBurst);
      break;
    case ScenarioOp::kDrop:
      // The pointer difference is the connection's index; conn must not be used after the erase.
      connections_.erase(connections_.begin() + (conn - connections_.data()));
      slotHandles_[event.slot] = 0;
      break;
    default:
      break;
  }
}

void SimulatedLine::Vanish(std::size_t index, std::uint64_t at) {
  Settle(connections_[index], at);
  const std::size_t slot = connections_[index].slot;
  if (slotHandles_[slot] == connections_[index].handle) slotHandles_[slot] = 0;
  connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
  // With another connection still listed, the cycle runs on. In the built-in demo, a vanishing
  // 10300 ms into the cycle starts a new one there, and the next call appears 1000 ms later.
  if (scenario_.repeatMs && connections_.empty()) StartCycle(at);
}

// The time must not lie before conn.since, as the unsigned difference would wrap.
void SimulatedLine::Settle(Connection& conn, std::uint64_t at) {
  if (conn.state == RASCS_Connected) {
    xmitSettled_ += BytesDelivered(conn.txRate, conn.txBurst, at - conn.since);
    recvdSettled_ += BytesDelivered(conn.rxRate, conn.rxBurst, at - conn.since);
  }
  // Moves on in every state, so time spent before CONNECTED is never counted as traffic later.
  conn.since = at;
}

// Adds each connection's unsettled stretch up to now_ without storing it, so repeated calls do not
// count bytes twice. Advance has to run first for the sum to be current.
std::uint64_t SimulatedLine::Total(bool xmit) const {
  std::uint64_t total = xmit ? xmitSettled_ : recvdSettled_;
  for (const Connection& conn : connections_) {
    if (conn.state != RASCS_Connected) continue;
    total += xmit ? BytesDelivered(conn.txRate, conn.txBurst, now_ - conn.since)
                  : BytesDelivered(conn.rxRate, conn.rxBurst, now_ - conn.since);
  }
  return total;
}

SimulatedLine::Connection* SimulatedLine::Find(HRASCONN handle) {
  if (handle == 0) return nullptr;
  for (Connection& conn : connections_) {
    if (conn.handle == handle) return &conn;
  }
  return nullptr;
}

}  // namespace platform
