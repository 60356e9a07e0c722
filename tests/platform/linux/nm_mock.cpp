/*
 * Builds D-Bus calls to a mocked NetworkManager service and sends them over the test's control
 * connection. The methods that add objects return object paths, which tests hand back to the
 * setters to change properties, emit signals or script the mock's replies. They send through one
 * helper, which takes over the message and keeps the first error text for the test to check.
 * Device states are also remembered locally, because the state signal has to carry the previous
 * state. Add a device before changing its state, or the signal reports 0 as the old one.
 */
#include "tests/platform/linux/nm_mock.h"

namespace qtest {

namespace {

constexpr const char* kNm = "org.freedesktop.NetworkManager";
constexpr const char* kManager = "/org/freedesktop/NetworkManager";
constexpr const char* kMock = "org.freedesktop.DBus.Mock";
constexpr const char* kDeviceIface = "org.freedesktop.NetworkManager.Device";
constexpr const char* kActiveIface = "org.freedesktop.NetworkManager.Connection.Active";
constexpr const char* kVpnIface = "org.freedesktop.NetworkManager.VPN.Connection";

}  // namespace

sd_bus_message* NmMock::NewMockCall(const char* path, const char* member) {
  sd_bus_message* m = nullptr;
  if (sd_bus_message_new_method_call(control_.bus(), &m, kNm, path, kMock, member) < 0) return nullptr;
  return m;
}

// Sends call (taking it over) and records the first failure.
bool NmMock::Call(const char* what, const char* member, sd_bus_message* call, std::string* out_string) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // The timeout is in microseconds, so the mock has 5 seconds to answer. A null message becomes -1
  // and takes the same failure path as a refused call.
  int r = call != nullptr ? sd_bus_call(control_.bus(), call, 5'000'000, &error, &reply) : -1;
  bool ok = r >= 0;
  if (ok && out_string != nullptr) {
    const char* text = nullptr;
    char type = 0;
    // The reply may hold a string or an object path, so its type is looked up first. The text read
    // next points into memory owned by the reply, so the copy into out_string has to come before
    // the unref below.
    sd_bus_message_peek_type(reply, &type, nullptr);
    ok = sd_bus_message_read_basic(reply, type, &text) > 0;
    if (ok) *out_string = text;
  }
  if (!ok && error_.empty()) {
    error_ = std::string(what) + " " + member + ": " + (error.message != nullptr ? error.message : "failed");
  }
  // All three functions accept empty or null arguments, so success and failure share this cleanup.
  // Callers must not touch the message afterwards.
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  return ok;
}

std::string NmMock::AddDevice(const std::string& name, std::uint32_t device_type,
                              const std::string& interface, std::uint32_t state) {
  std::string path = std::string(kManager) + "/Devices/" + name;
  sd_bus_message* m = NewMockCall(kManager, "AddObject");
  // The 7 counts the property entries that follow and the final 0 is the empty method list; a new
  // property needs the count raised, or the variadic arguments are misread. StateReason pairs the
  // state with reason 0, and "/" stands for no active connection.
  sd_bus_message_append(m, "ssa{sv}a(ssss)", path.c_str(), kDeviceIface, 7, "DeviceType", "u", device_type,
                        "State", "u", state, "StateReason", "(uu)", state, 0u, "Interface", "s",
                        interface.c_str(), "IpInterface", "s", "", "Managed", "b", 1, "ActiveConnection", "o",
                        "/", 0);
  if (!Call(path.c_str(), "AddObject", m)) return {};
  device_states_[path] = state;
  return path;
}

std::string NmMock::AddProfile(const std::string& id, const std::string& type) {
  sd_bus_message* m = nullptr;
  // This goes through NetworkManager's own Settings interface instead of the mock one, so
  // NewMockCall does not fit.
  sd_bus_message_new_method_call(control_.bus(), &m, kNm, "/org/freedesktop/NetworkManager/Settings",
                                 "org.freedesktop.NetworkManager.Settings", "AddConnection");
  sd_bus_message_append(m, "a{sa{sv}}", 1, "connection", 2, "id", "s", id.c_str(), "type", "s", type.c_str());
  std::string path;
  Call(id.c_str(), "AddConnection", m, &path);
  return path;
}

std::string NmMock::AddActive(const std::string& profile, const std::string& name, std::uint32_t state) {
  sd_bus_message* m = NewMockCall(kManager, "AddActiveConnection");
  sd_bus_message_append(m, "assssu", 0, profile.c_str(), "/", name.c_str(), state);
  std::string path;
  Call(profile.c_str(), "AddActiveConnection", m, &path);
  return path;
}

// value is untyped, so type decides how it is read: "ao" expects a vector of strings, "s" or "o" a
// std::string, and other types a pointer to the plain value, such as a std::uint32_t for "u". The
// compiler cannot catch a mismatch.
void NmMock::SetProperty(const std::string& path, const char* interface, const char* name, const char* type,
                         const void* value) {
  sd_bus_message* m = NewMockCall(kManager, "SetProperty");
  sd_bus_message_append(m, "sss", path.c_str(), interface, name);
  sd_bus_message_open_container(m, 'v', type);
  if (type[0] == 'a') {
    const auto& paths = *static_cast<const std::vector<std::string>*>(value);
    sd_bus_message_open_container(m, 'a', type + 1);
    for (const auto& p : paths) sd_bus_message_append_basic(m, type[1], p.c_str());
    sd_bus_message_close_container(m);
  } else if (type[0] == 's' || type[0] == 'o') {
    sd_bus_message_append_basic(m, type[0], static_cast<const std::string*>(value)->c_str());
  } else {
    sd_bus_message_append_basic(m, type[0], value);
  }
  sd_bus_message_close_container(m);
  Call(path.c_str(), name, m);
}

void NmMock::SetActiveDevices(const std::string& active, const std::vector<std::string>& devices) {
  SetProperty(active, kActiveIface, "Devices", "ao", &devices);
}

void NmMock::MakeVpn(const std::string& active, std::uint32_t vpn_state) {
  sd_bus_message* m = NewMockCall(active.c_str(), "AddProperties");
  sd_bus_message_append(m, "sa{sv}", kActiveIface, 2, "Ip4Config", "o", "/", "Ip6Config", "o", "/");
  Call(active.c_str(), "AddProperties", m);
  // Call released the first message, and AddProperties takes one interface at a time, so the VPN
  // property needs a message of its own.
  m = NewMockCall(active.c_str(), "AddProperties");
  sd_bus_message_append(m, "sa{sv}", kVpnIface, 1, "VpnState", "u", vpn_state);
  Call(active.c_str(), "AddProperties", m);
}

void NmMock::SetVpnState(const std::string& active, std::uint32_t state) {
  SetProperty(active, kVpnIface, "VpnState", "u", &state);
  sd_bus_message* m = NewMockCall(active.c_str(), "EmitSignal");
  sd_bus_message_append(m, "sssav", kVpnIface, "VpnStateChanged", "uu", 2, "u", state, "u", 0u);
  Call(active.c_str(), "EmitSignal", m);
}

std::string NmMock::AddIp4Config(const std::string& name, const std::string& address) {
  std::string path = std::string(kManager) + "/IP4Config/" + name;
  sd_bus_message* m = NewMockCall(kManager, "AddObject");
  sd_bus_message_append(m, "ssa{sv}a(ssss)", path.c_str(), "org.freedesktop.NetworkManager.IP4Config", 1,
                        "AddressData", "aa{sv}", 1, 2, "address", "s", address.c_str(), "prefix", "u", 32u,
                        0);
  if (!Call(path.c_str(), "AddObject", m)) return {};
  return path;
}

void NmMock::SetIp4Config(const std::string& active, const std::string& config) {
  SetProperty(active, kActiveIface, "Ip4Config", "o", &config);
}

void NmMock::SetIpInterface(const std::string& device, const std::string& interface) {
  SetProperty(device, kDeviceIface, "IpInterface", "s", &interface);
}

void NmMock::SetDeviceState(const std::string& device, std::uint32_t state) {
  // Read before the next line overwrites it. A device added in state 30 and moved to 40 sends
  // StateChanged(40, 30, 0); operator[] yields 0 for a path not added here.
  std::uint32_t old_state = device_states_[device];
  device_states_[device] = state;
  SetProperty(device, kDeviceIface, "State", "u", &state);
  sd_bus_message* m = NewMockCall(device.c_str(), "EmitSignal");
  sd_bus_message_append(m, "sssav", kDeviceIface, "StateChanged", "uuu", 3, "u", state, "u", old_state, "u",
                        0u);
  Call(device.c_str(), "EmitSignal", m);
}

void NmMock::SetActiveState(const std::string& active, std::uint32_t state) {
  SetProperty(active, kActiveIface, "State", "u", &state);
  sd_bus_message* m = NewMockCall(active.c_str(), "EmitSignal");
  sd_bus_message_append(m, "sssav", kActiveIface, "StateChanged", "uu", 2, "u", state, "u", 0u);
  Call(active.c_str(), "EmitSignal", m);
}

void NmMock::RemoveActive(const std::string& device, const std::string& active) {
  sd_bus_message* m = NewMockCall(kManager, "RemoveActiveConnection");
  sd_bus_message_append(m, "ss", device.c_str(), active.c_str());
  Call(active.c_str(), "RemoveActiveConnection", m);
}

void NmMock::SlowGetAll(const std::string& path, double seconds) {
  sd_bus_message* m = NewMockCall(path.c_str(), "AddMethod");
  // This Python body sleeps, then returns the properties of the requested interface, or an empty
  // dictionary for an unknown one. With 0.5 it begins time.sleep(0.500000). Calls sent meanwhile
  // wait too, and Call gives up after 5 seconds.
  const std::string code =
      "time.sleep(" + std::to_string(seconds) + "); ret = self.props.get(args[0] or self.interface, {})";
  sd_bus_message_append(m, "sssss", "org.freedesktop.DBus.Properties", "GetAll", "s", "a{sv}", code.c_str());
  Call(path.c_str(), "AddMethod", m);
}

void NmMock::FloodDeviceSignals(const std::string& device, int count) {
  // Flood is first installed as a method on the device, then called once, so the loop runs inside
  // the mock without a round trip per signal. The signals carry 100, 30 and 0, while
  // device_states_ stays as it is.
  sd_bus_message* m = NewMockCall(device.c_str(), "AddMethod");
  sd_bus_message_append(m, "sssss", kMock, "Flood", "u", "",
                        "for _ in range(args[0]): self.EmitSignal('org.freedesktop.NetworkManager.Device', "
                        "'StateChanged', 'uuu', [dbus.UInt32(100), dbus.UInt32(30), dbus.UInt32(0)])");
  if (!Call(device.c_str(), "AddMethod", m)) return;
  m = NewMockCall(device.c_str(), "Flood");
  sd_bus_message_append(m, "u", static_cast<std::uint32_t>(count));
  Call(device.c_str(), "Flood", m);
}

void NmMock::RefuseDeactivate() {
  sd_bus_message* m = NewMockCall(kManager, "AddMethod");
  sd_bus_message_append(m, "sssss", kNm, "DeactivateConnection", "o", "",
                        "raise dbus.exceptions.DBusException('Not authorized', "
                        "name='org.freedesktop.NetworkManager.PermissionDenied')");
  Call(kManager, "AddMethod", m);
}

std::vector<std::string> NmMock::DeactivateCalls() {
  std::vector<std::string> paths;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  if (sd_bus_call_method(control_.bus(), kNm, kManager, kMock, "GetMethodCalls", &error, &reply, "s",
                         "DeactivateConnection") < 0) {
    error_ = "GetMethodCalls failed";
    sd_bus_error_free(&error);
    return paths;
  }
  // a(tav): a timestamp and the call's arguments.
  sd_bus_message_enter_container(reply, 'a', "(tav)");
  // Entering returns 0 at the end of an array, which ends both loops. The timestamp has to be read
  // although it is unused, since fields are consumed in order.
  while (sd_bus_message_enter_container(reply, 'r', "tav") > 0) {
    std::uint64_t when = 0;
    sd_bus_message_read(reply, "t", &when);
    sd_bus_message_enter_container(reply, 'a', "v");
    while (sd_bus_message_enter_container(reply, 'v', "o") > 0) {
      const char* path = nullptr;
      sd_bus_message_read(reply, "o", &path);
      paths.emplace_back(path);
      sd_bus_message_exit_container(reply);
    }
    // The first exit leaves the argument array, the second the struct; only then can the next pass
    // enter the following struct.
    sd_bus_message_exit_container(reply);
    sd_bus_message_exit_container(reply);
  }
  sd_bus_message_unref(reply);
  return paths;
}

}  // namespace qtest
