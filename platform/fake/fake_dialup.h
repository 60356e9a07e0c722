#pragma once
// A scriptable dial-up service for tests. Connections are listed with the size-and-count
// protocol (ERROR_BUFFER_TOO_SMALL with the size needed); each connection answers status
// queries from a script of states, and every call is logged.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/dialup.h"
#include "platform/fake/trace.h"

namespace platform::fake {

class FakeDialUp : public DialUpService {
 public:
  // One status answer: a state, or nullopt when the service no longer knows the handle
  // (the connection is gone: its status query fails and it is no longer listed).
  using Step = std::optional<std::int32_t>;
  enum class HangUpEffect { Remove, Disconnect, Keep };
  enum class Kind { Enum, Status, HangUp };
  struct Call {
    Kind kind;
    HRASCONN conn = 0;        // status and hang-up
    std::uint32_t cbIn = 0;   // enumeration: the size offered
    std::uint32_t cbOut = 0;  // enumeration: the size reported back
    std::uint32_t count = 0;  // enumeration: the entries filled
    std::uint32_t result = 0;
  };

  explicit FakeDialUp(Trace* trace = nullptr) : trace_(trace) {}

  // A new connection, listed after those already there, in a settable state.
  HRASCONN Add(std::int32_t state = RASCS_OpenPort);
  // Status answers in order, one per query; the last one stays once the others are used.
  void Script(HRASCONN conn, std::vector<Step> steps);
  // A state that stays until changed (drops any script).
  void SetState(HRASCONN conn, std::int32_t state);
  // The service forgets the connection.
  void Remove(HRASCONN conn);
  bool Known(HRASCONN conn) const { return conns_.count(conn) != 0; }
  std::vector<HRASCONN> Listed() const { return order_; }

  // Answers the next enumerations with these results, in order, before the protocol
  // resumes. A forced ERROR_BUFFER_TOO_SMALL reports `needed` bytes (by default room for
  // one entry more than is listed), as the real service does when a connection comes up.
  void ForceEnum(std::uint32_t result, std::optional<std::uint32_t> needed = std::nullopt);
  // Runs at each enumeration before it is answered: a test can add a connection between
  // the two calls of one listing.
  std::function<void()> beforeEnum;

  void SetHangUpResult(HRASCONN conn, std::uint32_t result) { hangUpResults_[conn] = result; }
  // What an accepted hang-up does to the connection.
  HangUpEffect hangUpEffect = HangUpEffect::Remove;

  const std::vector<Call>& Calls() const { return calls_; }
  std::size_t CallsOf(Kind kind) const;
  std::vector<HRASCONN> HangUps() const;
  void ClearCalls() { calls_.clear(); }
  // A faulty service: a successful listing reports this many entries, whatever it filled.
  std::optional<std::uint32_t> claimedCount;
  // Calls made against the protocol: a first entry whose dwSize is not 412, a status
  // record whose dwSize is not 160, or null arguments.
  int protocolErrors = 0;

  // DialUpService
  std::uint32_t EnumConnections(RASCONNA* entries, std::uint32_t* cb, std::uint32_t* count) override;
  std::uint32_t GetConnectStatus(HRASCONN conn, RASCONNSTATUSA* status) override;
  std::uint32_t HangUp(HRASCONN conn) override;

 private:
  struct Forced {
    std::uint32_t result;
    std::optional<std::uint32_t> needed;
  };
  Trace* trace_;
  HRASCONN next_ = 1;
  std::map<HRASCONN, std::deque<Step>> conns_;
  std::vector<HRASCONN> order_;
  std::deque<Forced> forced_;
  std::map<HRASCONN, std::uint32_t> hangUpResults_;
  std::vector<Call> calls_;
};

}  // namespace platform::fake
