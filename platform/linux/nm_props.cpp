/*
 * Turns the property dictionaries in NetworkManager's D-Bus messages into structs of optionals.
 * Each public reader gives sdbus::ReadDictionary a callback that picks the field by property name
 * and returns true once it has dealt with the value, or false for a name it ignores. The message
 * is a cursor shared by all the helpers, so a helper has to move past its whole variant, wanted or
 * not, before the next entry can be read.
 */
#include "platform/linux/nm_props.h"

#include <cstring>

#include "platform/linux/sd_bus_util.h"

namespace platform::nm {

namespace {

template <typename T>
bool ReadInto(sd_bus_message* m, std::optional<T>* out) {
  T value{};
  // A value ReadVariant turns down leaves *out as it was, so it looks like a property that was not
  // sent.
  if (sdbus::ReadVariant(m, &value)) *out = std::move(value);
  return true;
}

// Enters a variant holding exactly `contents`, or skips it and returns false.
bool EnterVariant(sd_bus_message* m, const char* contents) {
  const char* inner = nullptr;
  char type = 0;
  if (sd_bus_message_peek_type(m, &type, &inner) <= 0 || type != SD_BUS_TYPE_VARIANT || inner == nullptr ||
      std::strcmp(inner, contents) != 0) {
    sd_bus_message_skip(m, "v");
    return false;
  }
  return sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) > 0;
}

// An "o" property.
bool ReadPath(sd_bus_message* m, std::optional<std::string>* out) {
  // True even for a mismatch, because EnterVariant has already skipped the value.
  if (!EnterVariant(m, "o")) return true;
  const char* path = nullptr;
  // The pointer refers to memory of the message; the assignment copies the text.
  if (sd_bus_message_read_basic(m, SD_BUS_TYPE_OBJECT_PATH, &path) > 0) *out = path;
  sd_bus_message_exit_container(m);
  return true;
}

// AddressData, "aa{sv}": the "address" entry of each dictionary. Negative errno when
// malformed.
int ReadAddressData(sd_bus_message* m, std::optional<std::vector<std::string>>* out) {
  if (!EnterVariant(m, "aa{sv}")) return 0;
  int r = sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "a{sv}");
  if (r < 0) return r;
  // Gathered locally so that *out stays untouched if a later step fails. An empty array still sets
  // *out, to an empty list, which differs from an absent property.
  std::vector<std::string> addresses;
  char type = 0;
  const char* contents = nullptr;
  // Peeking gives 0 at the end of the array and a negative errno on failure, which the check after
  // the loop returns.
  while ((r = sd_bus_message_peek_type(m, &type, &contents)) > 0) {
    std::optional<std::string> address;
    r = sdbus::ReadDictionary(m, [&](std::string_view name) {
      if (name != "address") return false;
      return ReadInto(m, &address);
    });
    if (r < 0) return r;
    if (address) addresses.push_back(std::move(*address));
  }
  if (r < 0) return r;
  // Leaves the array here, then the variant around it, in the reverse order of entering.
  r = sd_bus_message_exit_container(m);
  if (r < 0) return r;
  r = sd_bus_message_exit_container(m);
  if (r < 0) return r;
  *out = std::move(addresses);
  return 0;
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
    if (name == "Ip4Config") return ReadPath(m, &props->ip4_config);
    if (name == "Ip6Config") return ReadPath(m, &props->ip6_config);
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

int ReadIpConfigProps(sd_bus_message* m, IpConfigProps* props) {
  // The callback can only return a bool, so a failure inside AddressData travels out through this
  // variable and takes precedence over ReadDictionary's own result.
  int error = 0;
  int r = sdbus::ReadDictionary(m, [&](std::string_view name) {
    if (name != "AddressData") return false;
    int got = ReadAddressData(m, &props->addresses);
    if (got < 0) error = got;
    return true;
  });
  return error < 0 ? error : r;
}

}  // namespace platform::nm
