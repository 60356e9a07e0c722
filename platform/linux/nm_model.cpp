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

Model::Model(TypeFilter watched) : watched_(std::move(watched)) {}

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

const Connection* Model::FindByHandle(HRASCONN handle) const {
  if (handle == 0) return nullptr;
  for (const auto& conn : conns_) {
    if (conn->handle == handle) return conn.get();
  }
  return nullptr;
}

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
  order_ = paths;
  Prune();
  RefreshInterfaces();
  return unloaded;
}

std::vector<std::string> Model::UpdateConnection(const std::string& path, const ConnectionProps& props,
                                                 std::uint64_t serial, bool snapshot) {
  Connection* conn = Live(path);
  if (conn == nullptr || serial <= conn->serial) return {};
  if (!conn->loaded && !snapshot) return {};
  conn->serial = serial;
  if (conn->loaded) {
    Apply(*conn, props);
  } else {
    Load(*conn, props);
  }
  std::vector<std::string> missing = TrackDevices(*conn);
  Evaluate(*conn);
  Prune();
  RefreshInterfaces();
  return missing;
}

void Model::Load(Connection& conn, const ConnectionProps& props) {
  conn.loaded = true;
  conn.type = props.type.value_or("");
  conn.id = props.id.value_or("");
  conn.ac_state = props.state.value_or(kAcUnknown);
  conn.vpn = props.vpn.value_or(false) || conn.type == "vpn";
  conn.vpn_state = props.vpn_state;
  conn.devices = props.devices.value_or(std::vector<std::string>{});
  if (watched_(conn.type)) conn.handle = next_handle_++;
}

void Model::Apply(Connection& conn, const ConnectionProps& props) {
  if (props.id) conn.id = *props.id;
  if (props.devices) conn.devices = *props.devices;
  if (props.state) conn.ac_state = *props.state;
  if (props.vpn_state) {
    if (conn.vpn_state && conn.handle != 0) {
      if (auto step = VpnStepState(*conn.vpn_state, *props.vpn_state)) conn.queue.Push(*step);
    }
    conn.vpn_state = props.vpn_state;
  }
}

std::vector<std::string> Model::TrackDevices(const Connection& conn) {
  std::vector<std::string> missing;
  if (conn.handle == 0) return missing;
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
  view.vpn = conn.vpn;
  view.vpn_state = conn.vpn_state;
  if (!conn.vpn && !conn.devices.empty()) {
    const Device* device = FindDevice(conn.devices.front());
    // Until its device is known the connection's stage is not: queueing a guess from the
    // connection alone would show a step the call never took.
    if (device != nullptr && !device->loaded && !device->absent) return;
    if (device != nullptr && device->loaded) {
      if (DeviceInProgress(device->state)) conn.device_progressed = true;
      view.device_state = device->state;
    }
  }
  view.device_progressed = conn.device_progressed;
  conn.queue.Push(MapConnection(view));
}

void Model::UpdateDevice(const std::string& path, const DeviceProps& props, std::uint64_t serial,
                         bool snapshot, std::optional<std::uint32_t> old_state) {
  Device* device = DeviceAt(path);
  if (device == nullptr || serial <= device->serial) return;
  if (!device->loaded && !snapshot) return;
  device->serial = serial;
  if (props.interface) device->interface = *props.interface;
  if (props.ip_interface) device->ip_interface = *props.ip_interface;
  if (!device->loaded) {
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

void Model::MoveDevice(const std::string& path, Device& device, std::uint32_t to, bool seen_before) {
  std::uint32_t from = device.state;
  device.state = to;
  for (auto& conn : conns_) {
    if (conn->queue.gone() || !conn->loaded || conn->handle == 0 || conn->vpn) continue;
    if (conn->devices.empty() || conn->devices.front() != path) continue;
    if (seen_before && conn->device_progressed) {
      if (auto step = DeviceStepState(from, to)) conn->queue.Push(*step);
    }
    Evaluate(*conn);
  }
}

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

void Model::Clear() {
  conns_.clear();
  devices_.clear();
  order_.clear();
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
    if (conn.queue.Next(state)) return true;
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
  std::erase_if(conns_, [&gone](const std::unique_ptr<Connection>& conn) {
    if (!conn->queue.gone()) return false;
    if (conn->handle == 0 || gone > kMaxGone) {
      --gone;
      return true;
    }
    return false;
  });
  std::erase_if(devices_, [this](const auto& entry) {
    for (const auto& conn : conns_) {
      if (!conn->queue.gone() && conn->handle != 0 && Contains(conn->devices, entry.first)) return false;
    }
    return true;
  });
}

void Model::RefreshInterfaces() {
  std::vector<std::string> now;
  for (const auto& path : order_) {
    const Connection* conn = FindLive(path);
    if (conn == nullptr || !conn->loaded || conn->handle == 0 || conn->vpn) continue;
    for (const auto& device_path : conn->devices) {
      const Device* device = FindDevice(device_path);
      if (device == nullptr || !device->loaded || device->ip_interface.empty()) continue;
      if (!Contains(now, device->ip_interface)) now.push_back(device->ip_interface);
    }
  }
  if (now != ip_interfaces_) {
    ip_interfaces_ = std::move(now);
    ++generation_;
  }
}

}  // namespace platform::nm
