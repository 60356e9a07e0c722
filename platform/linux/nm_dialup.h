#pragma once
// The dial-up service over NetworkManager on the system bus (sd-bus).
//
// Connections are NetworkManager's active connections of the watched types, in the order
// of its ActiveConnections property. States are kept current from NetworkManager's signals
// and queued per connection (see status_queue.h), so a status query never goes to the bus.
// Listing and hanging up do go to the bus, always with a short timeout.
//
// The owner of the GUI loop drives the bus: watch EventFd() for EventMask(), wake at
// TimeoutUsec() and call Process() then. The file descriptor is -1 without a bus and may
// change after EnumConnections() reconnects, and the timeout may change after any call, so
// read all three again after each call into this object.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dialup.h"
#include "platform/linux/nm_model.h"
#include "platform/linux/sd_bus_util.h"

namespace platform {

struct NmDialUpOptions {
  // NetworkManager connection types listed as dial-up connections.
  std::set<std::string> types = {"gsm", "cdma", "pppoe", "bluetooth", "vpn", "wireguard"};
  bool all_types = false;  // list every active connection, whatever its type
  // Bound for every call that waits for NetworkManager.
  std::uint64_t call_timeout_usec = 500'000;
  // Without a system bus, EnumConnections() tries to open one at most this often.
  std::uint64_t reopen_interval_usec = 5'000'000;
  // Off: the bus is opened by Start() or the first listing, whichever comes first.
  bool open_bus_at_start = true;
};

class NmDialUp : public DialUpService {
 public:
  NmDialUp() : NmDialUp(NmDialUpOptions{}) {}
  explicit NmDialUp(NmDialUpOptions options);
  ~NmDialUp() override;
  NmDialUp(const NmDialUp&) = delete;
  NmDialUp& operator=(const NmDialUp&) = delete;

  std::uint32_t EnumConnections(RASCONNA* entries, std::uint32_t* cb, std::uint32_t* count) override;
  std::uint32_t GetConnectStatus(HRASCONN conn, RASCONNSTATUSA* status) override;
  std::uint32_t HangUp(HRASCONN conn) override;

  // Opens the bus unless an attempt was made already.
  void Start();

  // Joining the GUI loop.
  int EventFd() const;
  int EventMask();              // POLLIN / POLLOUT as sd_bus_get_events gives them
  std::uint64_t TimeoutUsec();  // absolute CLOCK_MONOTONIC microseconds, or UINT64_MAX
  // Handles what is pending, at most kProcessBatch messages: under a flood the rest waits
  // for the loop's next turn (the descriptor stays readable). Never blocks.
  void Process();
  static constexpr int kProcessBatch = 128;

  // The interfaces of the listed connections (their devices' IP interfaces, a VPN's
  // tunnel), for the byte counters, and a number that changes whenever that set changes.
  std::vector<std::string> IpInterfaces() const;
  unsigned InterfacesGeneration() const;

  // True while a listing's fetches are still awaited; a listing then answers as before.
  bool ListingInFlight() const;
  // How many NetworkManager signals the bus delivered to the handlers since construction.
  std::uint64_t SignalsDelivered() const { return signals_delivered_; }

 private:
  enum class FetchKind { kNameOwner, kActiveList, kConnection, kVpn, kDevice, kIp4Config, kIp6Config };
  struct Fetch {
    FetchKind kind;
    std::string path;
  };
  // One listed connection as a listing gives it out.
  struct Entry {
    HRASCONN handle = 0;
    std::string id;
    std::string type;
    std::string device;
  };

  // Bus lifetime (nm_dialup.cpp).
  bool EnsureBus();
  void OpenBus();
  void DropBus();
  void NmVanished();
  void Refresh();
  bool AnswerComplete() const;

  // Property fetches (nm_dialup_fetch.cpp).
  sdbus::MessagePtr NewFetchCall(const Fetch& fetch);
  void FetchAsync(const Fetch& fetch);
  void FetchFailed(const Fetch& fetch, const sdbus::Error& error);
  std::vector<Fetch> ApplyReply(const Fetch& fetch, sd_bus_message* reply);
  bool AcceptSender(sd_bus_message* m);
  static int OnReply(sd_bus_message* m, void* userdata, sd_bus_error* error);

  // Signals (nm_dialup_signals.cpp).
  bool AddMatches();
  void OnNameOwnerChanged(sd_bus_message* m);
  void OnPropertiesChanged(sd_bus_message* m);
  void OnDeviceStateChanged(sd_bus_message* m);
  void OnConnectionStateChanged(sd_bus_message* m, bool vpn);
  void FollowUp(const std::vector<Fetch>& fetches);
  void AddIpConfigFetches(std::vector<Fetch>* fetches) const;
  static int OnSignal(sd_bus_message* m, void* userdata, sd_bus_error* error);

  NmDialUpOptions options_;
  nm::Model model_;
  sdbus::BusPtr bus_;
  std::string owner_;  // NetworkManager's unique bus name; empty while it is not on the bus
  bool open_attempted_ = false;
  std::uint64_t last_open_usec_ = 0;
  std::map<std::uint64_t, Fetch> pending_;  // asynchronous fetches by request serial
  // NetworkManager's active list has arrived since the bus (or NetworkManager) came up.
  bool list_known_ = false;
  // NetworkManager is known not to be on the bus: the answer is an empty list.
  bool nm_absent_ = false;
  // A fetch of the listing went wrong since the last answer was taken.
  bool fetch_failed_ = false;
  // The last complete answer, which every listing gives out until the next one.
  std::uint32_t answer_result_ = kRasSuccess;
  std::vector<Entry> answer_;
  std::uint64_t signals_delivered_ = 0;
};

}  // namespace platform
