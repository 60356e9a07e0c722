// NetworkManager's signals: they keep the model current between listings, so status
// queries never need the bus.
#include <cstring>
#include <string>

#include "platform/linux/nm_dialup.h"
#include "platform/linux/nm_names.h"
#include "platform/linux/nm_props.h"

namespace platform {

namespace {

constexpr const char* kBusDriver = "org.freedesktop.DBus";

// The bus daemon checks a well-known sender against the name's current owner, so other
// clients' signals never reach this process. The handlers still compare the sender with
// the owner they follow: a restarted NetworkManager's signals can arrive before the news
// that its name changed hands.
constexpr const char* kRules[] = {
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.freedesktop.NetworkManager'",
    "type='signal',sender='org.freedesktop.NetworkManager',interface='org.freedesktop.DBus.Properties',"
    "member='PropertiesChanged',"
    "path_namespace='/org/freedesktop/NetworkManager'",
    "type='signal',sender='org.freedesktop.NetworkManager',interface='org.freedesktop.NetworkManager.Device',"
    "member='StateChanged',"
    "path_namespace='/org/freedesktop/NetworkManager'",
    "type='signal',sender='org.freedesktop.NetworkManager',interface='org.freedesktop.NetworkManager."
    "Connection.Active',member='StateChanged',"
    "path_namespace='/org/freedesktop/NetworkManager'",
    "type='signal',sender='org.freedesktop.NetworkManager',interface='org.freedesktop.NetworkManager.VPN."
    "Connection',member='VpnStateChanged',"
    "path_namespace='/org/freedesktop/NetworkManager'",
};

// A cookie that cannot be read leaves zero. The model takes an update only if its serial is
// greater than the one it holds, so such a message changes nothing.
std::uint64_t SerialOf(sd_bus_message* m) {
  std::uint64_t serial = 0;
  sd_bus_message_get_cookie(m, &serial);
  return serial;
}

}  // namespace

// All rules share OnSignal() as handler. Passing no slot pointer ties each match to the life of
// the bus connection, so after a failure OpenBus() only has to drop the bus to be rid of those
// already added.
bool NmDialUp::AddMatches() {
  for (const char* rule : kRules) {
    if (sd_bus_add_match_async(bus_.get(), nullptr, rule, &NmDialUp::OnSignal, nullptr, this) < 0)
      return false;
  }
  return true;
}

int NmDialUp::OnSignal(sd_bus_message* m, void* userdata, sd_bus_error* /*error*/) {
  auto* self = static_cast<NmDialUp*>(userdata);
  // Counted ahead of the checks below, so signals that are then ignored are in the number as well.
  ++self->signals_delivered_;
  const char* sender = sd_bus_message_get_sender(m);
  if (sender == nullptr) return 0;
  if (sd_bus_message_is_signal(m, kBusDriver, "NameOwnerChanged")) {
    // Handled before the owner check, because the sender here is the bus daemon and this signal
    // may be what sets owner_ in the first place.
    if (std::strcmp(sender, kBusDriver) == 0) self->OnNameOwnerChanged(m);
    return 0;
  }
  // With no owner known yet a signal is dropped; the first listing reply from NetworkManager sets
  // owner_ and brings the list as it stood then.
  if (self->owner_.empty() || self->owner_ != sender) return 0;
  if (sd_bus_message_is_signal(m, nm::kPropertiesInterface, "PropertiesChanged")) {
    self->OnPropertiesChanged(m);
  } else if (sd_bus_message_is_signal(m, nm::kDeviceInterface, "StateChanged")) {
    self->OnDeviceStateChanged(m);
  } else if (sd_bus_message_is_signal(m, nm::kActiveInterface, "StateChanged")) {
    self->OnConnectionStateChanged(m, false);
  } else if (sd_bus_message_is_signal(m, nm::kVpnInterface, "VpnStateChanged")) {
    self->OnConnectionStateChanged(m, true);
  }
  return 0;
}

// A restart from ":1.5" to ":1.9" runs like this: (":1.5", "") matches owner_, clears everything
// and leaves nm_absent_ true; ("", ":1.9") then matches the empty owner_, stores the new name and
// asks for the list.
void NmDialUp::OnNameOwnerChanged(sd_bus_message* m) {
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return;
  if (std::strcmp(name, nm::kService) != 0) return;
  if (owner_ == old_owner) {
    // The NetworkManager we followed left (or a first one arrived): its connections stop
    // answering at once, without a disconnected state.
    if (!owner_.empty()) NmVanished();
    owner_ = new_owner;
  } else if (*new_owner != '\0' && owner_ != new_owner) {
    // We missed its departure; the news of it may still be queued behind a reply.
    NmVanished();
    owner_ = new_owner;
  } else {
    // Old news. If a reply already moved owner_ to ":1.9", the late (":1.5", "") and ("", ":1.9")
    // both end here, and what was fetched from the new owner is kept.
    return;
  }
  nm_absent_ = owner_.empty();
  // When an owner was replaced, NmVanished() has emptied pending_, so a list request still awaited
  // from the old one cannot make FetchAsync() skip this one as a duplicate.
  if (!owner_.empty()) FetchAsync({FetchKind::kActiveList, ""});
}

void NmDialUp::OnPropertiesChanged(sd_bus_message* m) {
  const char* path = sd_bus_message_get_path(m);
  const char* interface = nullptr;
  if (path == nullptr || sd_bus_message_read(m, "s", &interface) < 0) return;
  std::uint64_t serial = SerialOf(m);
  if (std::strcmp(interface, nm::kManagerInterface) == 0 && std::strcmp(path, nm::kManagerPath) == 0) {
    std::vector<std::string> paths;
    bool listed = false;
    int r = sdbus::ReadDictionary(m, [&](std::string_view name) {
      if (name != "ActiveConnections") return false;
      listed = sdbus::ReadVariant(m, &paths);
      return true;
    });
    // An empty list differs from a list the signal did not carry: the first marks every connection
    // gone, the second must not touch them.
    if (r < 0 || !listed) return;
    std::vector<Fetch> next;
    for (auto& conn : model_.SetActiveList(paths, serial)) next.push_back({FetchKind::kConnection, conn});
    FollowUp(next);
  } else if (std::strcmp(interface, nm::kActiveInterface) == 0 ||
             std::strcmp(interface, nm::kVpnInterface) == 0) {
    nm::ConnectionProps props;
    if (nm::ReadConnectionProps(m, &props) < 0) return;
    std::vector<Fetch> next;
    for (auto& device : model_.UpdateConnection(path, props, serial, false)) {
      next.push_back({FetchKind::kDevice, device});
    }
    AddIpConfigFetches(&next);
    FollowUp(next);
  } else if (std::strcmp(interface, nm::kDeviceInterface) == 0) {
    nm::DeviceProps props;
    if (nm::ReadDeviceProps(m, &props) < 0) return;
    model_.UpdateDevice(path, props, serial, false);
  } else if (std::strcmp(interface, nm::kIp4ConfigInterface) == 0 ||
             std::strcmp(interface, nm::kIp6ConfigInterface) == 0) {
    nm::IpConfigProps props;
    if (nm::ReadIpConfigProps(m, &props) < 0) return;
    model_.UpdateIpConfig(path, props, serial, false);
  }
}

// Passes on the state the device left along with the new one, so that the model can spot a move it
// missed.
void NmDialUp::OnDeviceStateChanged(sd_bus_message* m) {
  std::uint32_t new_state = 0, old_state = 0, reason = 0;
  if (sd_bus_message_read(m, "uuu", &new_state, &old_state, &reason) < 0) return;
  nm::DeviceProps props;
  props.state = new_state;
  model_.UpdateDevice(sd_bus_message_get_path(m), props, SerialOf(m), false, old_state);
}

// Both signals carry two numbers, but the model keeps the two kinds of state apart, so vpn picks
// the field to set. No address configurations are asked for, since a state signal names none.
void NmDialUp::OnConnectionStateChanged(sd_bus_message* m, bool vpn) {
  std::uint32_t state = 0, reason = 0;
  if (sd_bus_message_read(m, "uu", &state, &reason) < 0) return;
  nm::ConnectionProps props;
  if (vpn) {
    props.vpn_state = state;
  } else {
    props.state = state;
  }
  std::vector<Fetch> next;
  for (auto& device : model_.UpdateConnection(sd_bus_message_get_path(m), props, SerialOf(m), false)) {
    next.push_back({FetchKind::kDevice, device});
  }
  FollowUp(next);
}

}  // namespace platform
