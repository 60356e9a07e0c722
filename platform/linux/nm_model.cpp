/*
 * Turns NetworkManager's lists, property values and signals into a queue of states for each
 * watched connection, and into the set of interfaces those connections use. SetActiveList()
 * creates bare entries, a snapshot loads each one and names its devices, and device updates then
 * drive Evaluate(), which queues what NextState() hands out. Updates carry the sender's message
 * serial and count only when newer than the one held; until an entry's snapshot has come, partial
 * changes to it are dropped. List, connection, device and address updates end by recomputing the
 * interface set.
 */
#include "platform/linux/nm_model.h"

#include <algorithm>
#include <utility>

#include "platform/linux/nm_state_map.h"

namespace platform::nm {

namespace {

// Connections that went away but whose handle was never asked about again are kept for a
// while so a late query still sees the disconnected state; beyond this many the oldest go.
constexpr std::size_t kMaxGone = 16;

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// A VPN whose addresses no interface holds yet is looked for again after this many status
// queries (a second at the monitor's pace), not at every one.
constexpr unsigned kTunnelSearchQueries = 10;

Model::Model(TypeFilter watched, TunnelFinder tunnel_finder)
    : watched_(std::move(watched)), tunnel_finder_(std::move(tunnel_finder)) {}

// A path can occur twice, once in an entry already gone but kept for its handle and once in a new
// one. Skipping gone entries keeps late updates from reaching the old call.
Connection* Model::Live(const std::string& path) {
  for (auto& conn : conns_) {
    if (conn->path == path && !conn->queue.gone()) return conn.get();
  }
  return nullptr;
}

const Connection* Model::FindLive(const std::string& path) const {
  return const_cast<Model*>(this)->Live(path);
}

Device* Model::DeviceAt(const std::string& path) {
  auto it = devices_.find(path);
  return it == devices_.end() ? nullptr : &it->second;
}

const Device* Model::FindDevice(const std::string& path) const {
  auto it = devices_.find(path);
  return it == devices_.end() ? nullptr : &it->second;
}

// Finds gone entries too, so their last states can still be read. Zero is the handle of entries
// not loaded or not watched and must match none of them.
const Connection* Model::FindByHandle(HRASCONN handle) const {
  if (handle == 0) return nullptr;
  for (const auto& conn : conns_) {
    if (conn->handle == handle) return conn.get();
  }
  return nullptr;
}

// With A and B held, the list B, C marks A gone, keeps B and creates C. The paths returned are
// those still without a snapshot: C, and B too if its earlier fetch never succeeded, which is how
// a failed fetch gets repeated.
std::vector<std::string> Model::SetActiveList(const std::vector<std::string>& paths, std::uint64_t serial) {
  if (serial <= list_serial_) return {};
  list_serial_ = serial;
  for (auto& conn : conns_) {
    if (!conn->queue.gone() && !Contains(paths, conn->path)) conn->queue.MarkGone();
  }
  std::vector<std::string> unloaded;
  for (const auto& path : paths) {
    Connection* conn = Live(path);
    if (conn == nullptr) {
      conns_.push_back(std::make_unique<Connection>());
      conn = conns_.back().get();
      conn->path = path;
    }
    if (!conn->loaded) unloaded.push_back(path);
  }
  // Set before RefreshInterfaces(), which walks order_.
  order_ = paths;
  Prune();
  RefreshInterfaces();
  return unloaded;
}

std::vector<std::string> Model::UpdateConnection(const std::string& path, const ConnectionProps& props,
                                                 std::uint64_t serial, bool snapshot) {
  Connection* conn = Live(path);
  if (conn == nullptr || serial <= conn->serial) return {};
  // Leaves conn->serial as it was, so the dropped change cannot make the awaited snapshot look
  // old.
  if (!conn->loaded && !snapshot) return {};
  conn->serial = serial;
  if (conn->loaded) {
    Apply(*conn, props);
  } else {
    Load(*conn, props);
  }
  // Must come before Evaluate(): it creates the entry of a new device, whose unloaded state makes
  // Evaluate() wait. Without that entry a state would be queued from the connection alone.
  std::vector<std::string> missing = TrackDevices(*conn);
  Evaluate(*conn);
  Prune();
  RefreshInterfaces();
  return missing;
}

// Type, kind and handle are settled here once; Apply() never changes them. seen_activating records
// that the call was first seen while still activating, which later permits replaying its early
// steps.
void Model::Load(Connection& conn, const ConnectionProps& props) {
  conn.loaded = true;
  conn.type = props.type.value_or("");
  conn.id = props.id.value_or("");
  conn.ac_state = props.state.value_or(kAcUnknown);
  conn.vpn = props.vpn.value_or(false) || conn.type == "vpn";
  conn.kind = KindOf(conn.type, conn.vpn);
  conn.seen_activating = conn.ac_state == kAcActivating;
  conn.vpn_state = props.vpn_state;
  conn.devices = props.devices.value_or(std::vector<std::string>{});
  SetIpConfigs(conn, props);
  // Unwatched types keep handle zero. Clear() does not reset the counter, so a handle from before
  // a restart finds nothing instead of a newer call.
  if (watched_(conn.type)) conn.handle = next_handle_++;
}

void Model::SetIpConfigs(Connection& conn, const ConnectionProps& props) {
  // D-Bus has no empty object path, so "/" means no configuration.
  auto path_of = [](const std::string& path) { return path == "/" ? std::string() : path; };
  if (props.ip4_config) conn.ip4_config = path_of(*props.ip4_config);
  if (props.ip6_config) conn.ip6_config = path_of(*props.ip6_config);
}

void Model::Apply(Connection& conn, const ConnectionProps& props) {
  if (props.id) conn.id = *props.id;
  if (props.devices) conn.devices = *props.devices;
  if (props.state) conn.ac_state = *props.state;
  SetIpConfigs(conn, props);
  if (props.vpn_state) {
    // A VPN followed from its first steps whose state arrives late has been preparing
    // until then; the phases it passed meanwhile still give their steps.
    std::optional<std::uint32_t> from = conn.vpn_state;
    if (!from && conn.seen_activating) from = kVpnPrepare;
    if (from && conn.handle != 0) {
      // Queued ahead of the current state, which Evaluate() pushes once Apply() has returned.
      for (std::int32_t step : VpnSteps(*from, *props.vpn_state)) conn.queue.Push(step);
    }
    conn.vpn_state = props.vpn_state;
  }
}

// Indexing the maps creates the entries, and updates for paths without an entry are ignored, so
// this decides which devices and configurations are followed. A device marked absent is returned
// again here, unlike in MissingDevices().
std::vector<std::string> Model::TrackDevices(const Connection& conn) {
  std::vector<std::string> missing;
  if (conn.handle == 0) return missing;
  if (conn.vpn) {
    for (const std::string* path : {&conn.ip4_config, &conn.ip6_config}) {
      if (path->empty()) continue;
      IpConfig& config = ip_configs_[*path];
      config.v6 = path == &conn.ip6_config;
    }
  }
  for (const auto& path : conn.devices) {
    Device& device = devices_[path];
    if (!device.loaded) missing.push_back(path);
  }
  return missing;
}

void Model::Evaluate(Connection& conn) {
  if (!conn.loaded || conn.handle == 0) return;
  ConnectionView view;
  view.ac_state = conn.ac_state;
  view.kind = conn.kind;
  view.vpn_state = conn.vpn_state;
  if (!conn.vpn && !conn.devices.empty()) {
    const Device* device = FindDevice(conn.devices.front());
    // Until its device is known the connection's stage is not: queueing a guess from the
    // connection alone would show a step the call never took.
    if (device != nullptr && !device->loaded && !device->absent) return;
    if (device != nullptr && device->loaded) {
      // Stays set for the rest of the call; MoveDevice() replays steps between two known device
      // states only once it is.
      if (DeviceInProgress(device->state)) conn.device_progressed = true;
      view.device_state = device->state;
    }
  }
  view.device_progressed = conn.device_progressed;
  conn.queue.Push(MapConnection(view));
}

// Holding state 40, a signal for 50 to 70 moves the device to 50 first and then to 70; a signal
// for 40 to 70 moves it once.
void Model::UpdateDevice(const std::string& path, const DeviceProps& props, std::uint64_t serial,
                         bool snapshot, std::optional<std::uint32_t> old_state) {
  Device* device = DeviceAt(path);
  if (device == nullptr || serial <= device->serial) return;
  if (!device->loaded && !snapshot) return;
  device->serial = serial;
  if (props.interface) device->interface = *props.interface;
  if (props.ip_interface) device->ip_interface = *props.ip_interface;
  if (!device->loaded) {
    // Set before MoveDevice(), whose call to Evaluate() would otherwise still treat the device as
    // unknown and queue nothing.
    device->loaded = true;
    MoveDevice(path, *device, props.state.value_or(kDeviceUnknown), false);
  } else if (props.state && *props.state != device->state) {
    // StateChanged names the state it left; when that is not the one we hold, a move went
    // by unseen and is replayed first so its step state is not lost.
    if (old_state && *old_state != device->state && *old_state != *props.state) {
      MoveDevice(path, *device, *old_state, true);
    }
    MoveDevice(path, *device, *props.state, true);
  }
  RefreshInterfaces();
}

// Concerns only connections that have this device first in their list. The new state is stored
// before the loop because Evaluate() reads it from the device, and the steps are pushed first so
// that the current state follows them.
void Model::MoveDevice(const std::string& path, Device& device, std::uint32_t to, bool seen_before) {
  std::uint32_t from = device.state;
  device.state = to;
  for (auto& conn : conns_) {
    if (conn->queue.gone() || !conn->loaded || conn->handle == 0 || conn->vpn) continue;
    if (conn->devices.empty() || conn->devices.front() != path) continue;
    if (seen_before && conn->device_progressed) {
      for (std::int32_t step : DeviceSteps(conn->kind, from, to)) conn->queue.Push(step);
    } else if (!seen_before && conn->seen_activating && !conn->device_progressed) {
      // The device's first snapshot, for a call followed from before it began: whatever
      // it is doing now, it prepared first.
      for (std::int32_t step : DeviceSteps(conn->kind, kDevicePrepare, to)) conn->queue.Push(step);
    }
    Evaluate(*conn);
  }
}

// Ends the wait for a device that no longer exists: its connections are now judged by their own
// state, and MissingDevices() stops holding up the listing. A later snapshot can still load it.
void Model::MarkDeviceAbsent(const std::string& path) {
  Device* device = DeviceAt(path);
  if (device == nullptr || device->loaded || device->absent) return;
  device->absent = true;
  for (auto& conn : conns_) {
    if (!conn->queue.gone() && !conn->devices.empty() && conn->devices.front() == path) Evaluate(*conn);
  }
}

std::vector<std::string> Model::MissingDevices() const {
  std::vector<std::string> missing;
  for (const auto& [path, device] : devices_) {
    if (!device.loaded && !device.absent) missing.push_back(path);
  }
  return missing;
}

void Model::UpdateIpConfig(const std::string& path, const IpConfigProps& props, std::uint64_t serial,
                           bool snapshot) {
  auto it = ip_configs_.find(path);
  if (it == ip_configs_.end() || serial <= it->second.serial) return;
  IpConfig& config = it->second;
  if (!config.loaded && !snapshot) return;
  config.serial = serial;
  config.loaded = true;
  if (props.addresses) config.addresses = *props.addresses;
  RefreshInterfaces();
}

std::vector<IpConfigRef> Model::MissingIpConfigs() const {
  std::vector<IpConfigRef> missing;
  for (const auto& [path, config] : ip_configs_) {
    if (!config.loaded) missing.push_back({path, config.v6});
  }
  return missing;
}

void Model::Clear() {
  conns_.clear();
  devices_.clear();
  ip_configs_.clear();
  order_.clear();
  // Another NetworkManager process counts its message serials afresh, so the old mark could reject
  // its first lists.
  list_serial_ = 0;
  RefreshInterfaces();
}

std::vector<const Connection*> Model::Listed() const {
  std::vector<const Connection*> out;
  for (const auto& path : order_) {
    const Connection* conn = FindLive(path);
    // A connection already on its way down is not offered to a monitor that is looking
    // for a new call; its handle still answers until it is gone.
    std::int32_t state = 0;
    if (conn != nullptr && conn->loaded && conn->handle != 0 && !conn->queue.ended() &&
        conn->queue.Last(&state)) {
      out.push_back(conn);
    }
  }
  return out;
}

bool Model::NextState(HRASCONN handle, std::int32_t* state) {
  for (auto it = conns_.begin(); it != conns_.end(); ++it) {
    Connection& conn = **it;
    if (handle == 0 || conn.handle != handle) continue;
    if (conn.queue.Next(state)) {
      // The counter is shared by all VPNs and moves only for one that has addresses but no tunnel.
      // After a search nine such queries pass and the tenth searches again.
      if (conn.vpn && conn.tunnel.empty() && !conn.tunnel_addresses.empty() &&
          ++queries_since_search_ >= kTunnelSearchQueries) {
        queries_since_search_ = 0;
        FindTunnel(conn, true);
        if (!conn.tunnel.empty()) RefreshInterfaces();
      }
      return true;
    }
    // The entry goes only once its queue has nothing left to give, together with a false result;
    // GetConnectStatus() looks the entry up again after true and needs it to be there.
    if (conn.queue.gone()) conns_.erase(it);
    return false;
  }
  return false;
}

void Model::Prune() {
  std::size_t gone = 0;
  for (auto it = conns_.rbegin(); it != conns_.rend(); ++it) {
    if ((*it)->queue.gone()) ++gone;
  }
  // With 18 gone entries that have handles, the two added earliest are removed and 16 stay. The
  // count is captured by reference because the algorithm may copy the predicate.
  std::erase_if(conns_, [&gone](const std::unique_ptr<Connection>& conn) {
    if (!conn->queue.gone()) return false;
    if (conn->handle == 0 || gone > kMaxGone) {
      --gone;
      return true;
    }
    return false;
  });
  // Runs after the connections are pruned, and only live, watched ones keep a device. One dropped
  // here and named again later starts unloaded and is fetched anew.
  std::erase_if(devices_, [this](const auto& entry) {
    for (const auto& conn : conns_) {
      if (!conn->queue.gone() && conn->handle != 0 && Contains(conn->devices, entry.first)) return false;
    }
    return true;
  });
  std::erase_if(ip_configs_, [this](const auto& entry) {
    for (const auto& conn : conns_) {
      if (!conn->queue.gone() && conn->handle != 0 && conn->vpn &&
          (conn->ip4_config == entry.first || conn->ip6_config == entry.first)) {
        return false;
      }
    }
    return true;
  });
}

void Model::FindTunnel(Connection& conn, bool again) {
  std::vector<std::string> addresses;
  for (const std::string* path : {&conn.ip4_config, &conn.ip6_config}) {
    auto it = ip_configs_.find(*path);
    if (path->empty() || it == ip_configs_.end() || !it->second.loaded) continue;
    addresses.insert(addresses.end(), it->second.addresses.begin(), it->second.addresses.end());
  }
  // Nearly every update leads here, so the finder runs only when the addresses changed, or when
  // NextState() asks for another try.
  if (addresses == conn.tunnel_addresses && !again) return;
  conn.tunnel_addresses = std::move(addresses);
  conn.tunnel = conn.tunnel_addresses.empty() ? std::string() : tunnel_finder_(conn.tunnel_addresses);
}

void Model::RefreshInterfaces() {
  std::vector<std::string> now;
  for (const auto& path : order_) {
    Connection* conn = Live(path);
    if (conn == nullptr || !conn->loaded || conn->handle == 0) continue;
    if (conn->vpn) {
      // The bytes of a VPN cross its tunnel; the device NetworkManager lists for it is the
      // link underneath, which carries them encrypted along with everything else.
      FindTunnel(*conn, false);
      if (!conn->tunnel.empty() && !Contains(now, conn->tunnel)) now.push_back(conn->tunnel);
      continue;
    }
    for (const auto& device_path : conn->devices) {
      const Device* device = FindDevice(device_path);
      if (device == nullptr || !device->loaded || device->ip_interface.empty()) continue;
      if (!Contains(now, device->ip_interface)) now.push_back(device->ip_interface);
    }
  }
  // The comparison includes order, so the same interfaces in another order also raise the
  // generation.
  if (now != ip_interfaces_) {
    ip_interfaces_ = std::move(now);
    ++generation_;
  }
}

}  // namespace platform::nm
