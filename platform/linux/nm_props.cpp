#include "platform/linux/nm_props.h"

#include "platform/linux/sd_bus_util.h"

namespace platform::nm {

namespace {

template <typename T>
bool ReadInto(sd_bus_message* m, std::optional<T>* out) {
  T value{};
  if (sdbus::ReadVariant(m, &value)) *out = std::move(value);
  return true;
}

}  // namespace

int ReadConnectionProps(sd_bus_message* m, ConnectionProps* props) {
  return sdbus::ReadDictionary(m, [&](std::string_view name) {
    if (name == "Type") return ReadInto(m, &props->type);
    if (name == "Id") return ReadInto(m, &props->id);
    if (name == "State") return ReadInto(m, &props->state);
    if (name == "Devices") return ReadInto(m, &props->devices);
    if (name == "Vpn") return ReadInto(m, &props->vpn);
    if (name == "VpnState") return ReadInto(m, &props->vpn_state);
    return false;
  });
}

int ReadDeviceProps(sd_bus_message* m, DeviceProps* props) {
  return sdbus::ReadDictionary(m, [&](std::string_view name) {
    if (name == "State") return ReadInto(m, &props->state);
    if (name == "Interface") return ReadInto(m, &props->interface);
    if (name == "IpInterface") return ReadInto(m, &props->ip_interface);
    return false;
  });
}

}  // namespace platform::nm
