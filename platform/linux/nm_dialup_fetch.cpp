// Property fetches: asynchronous calls whose replies are applied by one function, for the
// listing and the tracking alike.
#include "platform/linux/nm_dialup.h"
#include "platform/linux/nm_names.h"
#include "platform/linux/nm_props.h"

namespace platform {

sdbus::MessagePtr NmDialUp::NewFetchCall(const Fetch& fetch) {
  sd_bus* bus = bus_.get();
  sdbus::MessagePtr call;
  int r = -1;
  switch (fetch.kind) {
    case FetchKind::kNameOwner:
      call = sdbus::NewCall(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetNameOwner");
      if (call) r = sd_bus_message_append(call.get(), "s", nm::kService);
      break;
    case FetchKind::kActiveList:
      call = sdbus::NewCall(bus, nm::kService, nm::kManagerPath, nm::kPropertiesInterface, "Get");
      if (call) r = sd_bus_message_append(call.get(), "ss", nm::kManagerInterface, "ActiveConnections");
      break;
    case FetchKind::kConnection:
    case FetchKind::kVpn:
    case FetchKind::kDevice:
    case FetchKind::kIp4Config:
    case FetchKind::kIp6Config: {
      const char* interface = fetch.kind == FetchKind::kConnection  ? nm::kActiveInterface
                              : fetch.kind == FetchKind::kVpn       ? nm::kVpnInterface
                              : fetch.kind == FetchKind::kIp4Config ? nm::kIp4ConfigInterface
                              : fetch.kind == FetchKind::kIp6Config ? nm::kIp6ConfigInterface
                                                                    : nm::kDeviceInterface;
      call = sdbus::NewCall(bus, nm::kService, fetch.path.c_str(), nm::kPropertiesInterface, "GetAll");
      if (call) r = sd_bus_message_append(call.get(), "s", interface);
      break;
    }
  }
  if (r < 0) return nullptr;
  return call;
}

void NmDialUp::FetchAsync(const Fetch& fetch) {
  if (!bus_) return;
  for (const auto& [serial, pending] : pending_) {
    if (pending.kind == fetch.kind && pending.path == fetch.path) return;
  }
  sdbus::MessagePtr call = NewFetchCall(fetch);
  if (!call) return;
  if (sd_bus_call_async(bus_.get(), nullptr, call.get(), &NmDialUp::OnReply, this, 0) < 0) return;
  std::uint64_t serial = 0;
  if (sd_bus_message_get_cookie(call.get(), &serial) >= 0) pending_.emplace(serial, fetch);
}

int NmDialUp::OnReply(sd_bus_message* m, void* userdata, sd_bus_error* /*error*/) {
  auto* self = static_cast<NmDialUp*>(userdata);
  std::uint64_t serial = 0;
  if (sd_bus_message_get_reply_cookie(m, &serial) < 0) return 0;
  auto it = self->pending_.find(serial);
  if (it == self->pending_.end()) return 0;  // asked of a NetworkManager that has since gone
  Fetch fetch = std::move(it->second);
  self->pending_.erase(it);
  if (sd_bus_message_is_method_error(m, nullptr)) {
    sdbus::Error error;
    sd_bus_error_copy(error.get(), sd_bus_message_get_error(m));
    self->FetchFailed(fetch, error);
    return 0;
  }
  self->FollowUp(self->ApplyReply(fetch, m));
  return 0;
}

void NmDialUp::FetchFailed(const Fetch& fetch, const sdbus::Error& error) {
  if (fetch.kind == FetchKind::kNameOwner) return;  // the list's reply names the owner as well
  // NetworkManager not on the bus, or without its manager object, is not running for us.
  if (sdbus::IsServiceAbsent(error) ||
      (fetch.kind == FetchKind::kActiveList && sdbus::IsObjectMissing(error))) {
    NmVanished();
    return;
  }
  if (sdbus::IsObjectMissing(error)) {
    // A connection or device that vanished since it was listed is simply not fetched.
    if (fetch.kind == FetchKind::kDevice) model_.MarkDeviceAbsent(fetch.path);
    return;
  }
  // Not needed to list a connection: asked again when the connection is fetched again.
  if (fetch.kind == FetchKind::kVpn || fetch.kind == FetchKind::kIp4Config ||
      fetch.kind == FetchKind::kIp6Config) {
    return;
  }
  // A connection whose properties did not come stays unlisted until the active list is
  // asked for again, which names it among those not yet loaded.
  if (fetch.kind == FetchKind::kConnection) list_known_ = false;
  // The next listing reports the failure, then asks again.
  fetch_failed_ = true;
}

void NmDialUp::FollowUp(const std::vector<Fetch>& fetches) {
  for (const Fetch& fetch : fetches) FetchAsync(fetch);
}

void NmDialUp::AddIpConfigFetches(std::vector<Fetch>* fetches) const {
  for (const nm::IpConfigRef& config : model_.MissingIpConfigs()) {
    fetches->push_back({config.v6 ? FetchKind::kIp6Config : FetchKind::kIp4Config, config.path});
  }
}

bool NmDialUp::AcceptSender(sd_bus_message* m) {
  const char* sender = sd_bus_message_get_sender(m);
  if (sender == nullptr) return false;
  if (owner_ != sender) {
    // A NetworkManager other than the one we followed answered: it was restarted and the
    // name change is still queued. What we knew belongs to the old one.
    if (!owner_.empty()) model_.Clear();
    owner_ = sender;
  }
  return true;
}

std::vector<NmDialUp::Fetch> NmDialUp::ApplyReply(const Fetch& fetch, sd_bus_message* reply) {
  std::vector<Fetch> next;
  std::uint64_t serial = 0;
  if (sd_bus_message_get_cookie(reply, &serial) < 0) return next;
  if (fetch.kind == FetchKind::kNameOwner) {
    const char* name = nullptr;
    if (sd_bus_message_read(reply, "s", &name) > 0 && owner_.empty()) owner_ = name;
    return next;
  }
  if (!AcceptSender(reply)) return next;
  switch (fetch.kind) {
    case FetchKind::kActiveList: {
      std::vector<std::string> paths;
      if (!sdbus::ReadVariant(reply, &paths)) break;
      for (auto& path : model_.SetActiveList(paths, serial)) next.push_back({FetchKind::kConnection, path});
      list_known_ = true;
      break;
    }
    case FetchKind::kConnection: {
      nm::ConnectionProps props;
      if (nm::ReadConnectionProps(reply, &props) < 0) break;
      for (auto& path : model_.UpdateConnection(fetch.path, props, serial, true)) {
        next.push_back({FetchKind::kDevice, path});
      }
      const nm::Connection* conn = model_.FindLive(fetch.path);
      if (conn != nullptr && conn->handle != 0 && conn->vpn && !conn->vpn_state) {
        next.push_back({FetchKind::kVpn, fetch.path});
      }
      AddIpConfigFetches(&next);
      break;
    }
    case FetchKind::kVpn: {
      nm::ConnectionProps props;
      if (nm::ReadConnectionProps(reply, &props) < 0) break;
      props.state.reset();
      model_.UpdateConnection(fetch.path, props, serial, false);
      break;
    }
    case FetchKind::kDevice: {
      nm::DeviceProps props;
      if (nm::ReadDeviceProps(reply, &props) >= 0) model_.UpdateDevice(fetch.path, props, serial, true);
      break;
    }
    case FetchKind::kIp4Config:
    case FetchKind::kIp6Config: {
      nm::IpConfigProps props;
      if (nm::ReadIpConfigProps(reply, &props) >= 0) model_.UpdateIpConfig(fetch.path, props, serial, true);
      break;
    }
    case FetchKind::kNameOwner:
      break;
  }
  return next;
}

}  // namespace platform
