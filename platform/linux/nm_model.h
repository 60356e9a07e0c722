#pragma once
// What the backend knows about NetworkManager's active connections and their devices,
// fed from property snapshots and signals. It owns the handles and the per-connection
// state queues; the bus code only parses messages and feeds them in.
//
// Every update carries the sender's message serial. NetworkManager numbers its messages
// in the order it sends them, so an update older than the last one applied to the same
// object is stale: that happens when a blocking call's reply overtakes signals that were
// queued while it was awaited.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialup.h"
#include "platform/linux/nm_state_map.h"
#include "platform/linux/status_queue.h"

namespace platform::nm {

// Properties of org.freedesktop.NetworkManager.Connection.Active (and VpnState of
// org.freedesktop.NetworkManager.VPN.Connection); absent fields were not in the message.
struct ConnectionProps {
  std::optional<std::string> type;
  std::optional<std::string> id;
  std::optional<std::uint32_t> state;
  std::optional<std::vector<std::string>> devices;
  std::optional<bool> vpn;
  std::optional<std::uint32_t> vpn_state;
  std::optional<std::string> ip4_config;  // object paths; "/" when there is none
  std::optional<std::string> ip6_config;
};

// Properties of org.freedesktop.NetworkManager.IP4Config and IP6Config: the addresses of
// AddressData, as text.
struct IpConfigProps {
  std::optional<std::vector<std::string>> addresses;
};

// Properties of org.freedesktop.NetworkManager.Device.
struct DeviceProps {
  std::optional<std::uint32_t> state;
  std::optional<std::string> interface;
  std::optional<std::string> ip_interface;
};

struct Device {
  bool loaded = false;
  bool absent = false;  // NetworkManager had no such object when asked
  std::uint64_t serial = 0;
  std::uint32_t state = 0;
  std::string interface;
  std::string ip_interface;
};

struct IpConfig {
  bool v6 = false;
  bool loaded = false;
  std::uint64_t serial = 0;
  std::vector<std::string> addresses;
};

struct IpConfigRef {
  std::string path;
  bool v6 = false;
  bool operator==(const IpConfigRef&) const = default;
};

struct Connection {
  std::string path;
  HRASCONN handle = 0;  // 0 for connections of a type nobody watches
  bool loaded = false;
  std::uint64_t serial = 0;
  std::string type;
  std::string id;
  std::uint32_t ac_state = 0;
  bool vpn = false;
  CallKind kind = CallKind::kOther;
  // First seen while still activating: the phases it passed unseen before its device or
  // VPN state arrived are known to be behind it.
  bool seen_activating = false;
  std::optional<std::uint32_t> vpn_state;
  std::vector<std::string> devices;
  bool device_progressed = false;
  std::string ip4_config, ip6_config;  // empty when NetworkManager names none
  // A VPN's tunnel: the interface that holds the addresses of its IP configuration.
  std::vector<std::string> tunnel_addresses;
  std::string tunnel;
  StatusQueue queue;
};

// The system's interface that holds one of the addresses (textual IPv4 or IPv6), or "".
std::string InterfaceWithAddress(const std::vector<std::string>& addresses);

class Model {
 public:
  using TypeFilter = std::function<bool(const std::string& type)>;
  using TunnelFinder = std::function<std::string(const std::vector<std::string>& addresses)>;
  explicit Model(TypeFilter watched, TunnelFinder tunnel_finder = InterfaceWithAddress);

  // NetworkManager's ActiveConnections, in its order. Connections no longer listed are
  // gone. Returns the listed connections whose properties are not loaded yet.
  std::vector<std::string> SetActiveList(const std::vector<std::string>& paths, std::uint64_t serial);

  // A GetAll reply (snapshot) or a PropertiesChanged signal of a connection. Returns the
  // device paths of watched connections whose properties are not loaded yet.
  std::vector<std::string> UpdateConnection(const std::string& path, const ConnectionProps& props,
                                            std::uint64_t serial, bool snapshot);
  // A GetAll reply or a change of a device. old_state comes from a StateChanged signal.
  void UpdateDevice(const std::string& path, const DeviceProps& props, std::uint64_t serial, bool snapshot,
                    std::optional<std::uint32_t> old_state = std::nullopt);
  // The device's object did not exist when fetched: its connection goes on without it.
  void MarkDeviceAbsent(const std::string& path);
  // A GetAll reply or a change of an IP configuration a watched VPN names.
  void UpdateIpConfig(const std::string& path, const IpConfigProps& props, std::uint64_t serial,
                      bool snapshot);
  // IP configurations of watched VPNs still waiting for their first snapshot.
  std::vector<IpConfigRef> MissingIpConfigs() const;
  // NetworkManager left the bus: every connection stops answering at once.
  void Clear();

  // Devices of watched connections still waiting for their first snapshot.
  std::vector<std::string> MissingDevices() const;

  // Watched connections NetworkManager lists, in its order. Left out: ones already down,
  // and ones whose first state is not known yet (their device is still being fetched).
  std::vector<const Connection*> Listed() const;
  const Connection* FindByHandle(HRASCONN handle) const;
  const Connection* FindLive(const std::string& path) const;
  const Device* FindDevice(const std::string& path) const;
  // The next state of a connection for a status query; false when the handle is unknown
  // or its connection is gone and drained (the entry is dropped then).
  bool NextState(HRASCONN handle, std::int32_t* state);

  // The interfaces whose bytes count: the IP interfaces of watched connections' devices and
  // the tunnels of watched VPNs (never the link a VPN runs over).
  const std::vector<std::string>& IpInterfaces() const { return ip_interfaces_; }
  unsigned InterfacesGeneration() const { return generation_; }

 private:
  Connection* Live(const std::string& path);
  Device* DeviceAt(const std::string& path);
  void Load(Connection& conn, const ConnectionProps& props);
  void Apply(Connection& conn, const ConnectionProps& props);
  static void SetIpConfigs(Connection& conn, const ConnectionProps& props);
  void Evaluate(Connection& conn);
  void MoveDevice(const std::string& path, Device& device, std::uint32_t to, bool seen_before);
  std::vector<std::string> TrackDevices(const Connection& conn);
  void Prune();
  void RefreshInterfaces();
  void FindTunnel(Connection& conn, bool again);

  TypeFilter watched_;
  TunnelFinder tunnel_finder_;
  std::map<std::string, IpConfig> ip_configs_;
  unsigned queries_since_search_ = 0;
  std::vector<std::unique_ptr<Connection>> conns_;
  std::map<std::string, Device> devices_;
  std::vector<std::string> order_;
  std::uint64_t list_serial_ = 0;
  HRASCONN next_handle_ = 1;
  std::vector<std::string> ip_interfaces_;
  unsigned generation_ = 0;
};

}  // namespace platform::nm
