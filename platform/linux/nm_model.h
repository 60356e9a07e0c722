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

struct Connection {
  std::string path;
  HRASCONN handle = 0;  // 0 for connections of a type nobody watches
  bool loaded = false;
  std::uint64_t serial = 0;
  std::string type;
  std::string id;
  std::uint32_t ac_state = 0;
  bool vpn = false;
  std::optional<std::uint32_t> vpn_state;
  std::vector<std::string> devices;
  bool device_progressed = false;
  StatusQueue queue;
};

class Model {
 public:
  using TypeFilter = std::function<bool(const std::string& type)>;
  explicit Model(TypeFilter watched);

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

  const std::vector<std::string>& IpInterfaces() const { return ip_interfaces_; }
  unsigned InterfacesGeneration() const { return generation_; }

 private:
  Connection* Live(const std::string& path);
  Device* DeviceAt(const std::string& path);
  void Load(Connection& conn, const ConnectionProps& props);
  void Apply(Connection& conn, const ConnectionProps& props);
  void Evaluate(Connection& conn);
  void MoveDevice(const std::string& path, Device& device, std::uint32_t to, bool seen_before);
  std::vector<std::string> TrackDevices(const Connection& conn);
  void Prune();
  void RefreshInterfaces();

  TypeFilter watched_;
  std::vector<std::unique_ptr<Connection>> conns_;
  std::map<std::string, Device> devices_;
  std::vector<std::string> order_;
  std::uint64_t list_serial_ = 0;
  HRASCONN next_handle_ = 1;
  std::vector<std::string> ip_interfaces_;
  unsigned generation_ = 0;
};

}  // namespace platform::nm
