#pragma once
// Drives python-dbusmock's NetworkManager template: devices, profiles, active connections
// and their state changes, the way NetworkManager announces them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/platform/linux/bus_fixture.h"

namespace qtest {

inline constexpr std::uint32_t kDeviceTypeEthernet = 1;
inline constexpr std::uint32_t kDeviceTypeModem = 8;

class NmMock {
 public:
  explicit NmMock(Control& control) : control_(control) {}

  // A device object (DeviceType 8 is a modem) in the given NMDeviceState.
  std::string AddDevice(const std::string& name, std::uint32_t device_type, const std::string& interface,
                        std::uint32_t state);
  // A saved profile of the given NetworkManager type; returns its settings path.
  std::string AddProfile(const std::string& id, const std::string& type);
  // An active connection for the profile, with no devices yet; returns its path.
  std::string AddActive(const std::string& profile, const std::string& name, std::uint32_t state);
  void SetActiveDevices(const std::string& active, const std::vector<std::string>& devices);
  // PropertiesChanged then StateChanged, as NetworkManager sends them.
  void SetDeviceState(const std::string& device, std::uint32_t state);
  void SetActiveState(const std::string& active, std::uint32_t state);
  void SetIpInterface(const std::string& device, const std::string& interface);
  // Gives an active connection of type vpn its VPN interface and empty IP configurations.
  void MakeVpn(const std::string& active, std::uint32_t vpn_state);
  // PropertiesChanged then VpnStateChanged.
  void SetVpnState(const std::string& active, std::uint32_t state);
  // An IP4Config object holding one address; returns its path.
  std::string AddIp4Config(const std::string& name, const std::string& address);
  void SetIp4Config(const std::string& active, const std::string& config);
  // Marks the device disconnected and drops the active connection object.
  void RemoveActive(const std::string& device, const std::string& active);
  // Makes the object's Properties.GetAll answer only after `seconds` (the mock answers
  // nothing else meanwhile).
  void SlowGetAll(const std::string& path, double seconds);
  // The device sends `count` StateChanged signals as fast as the mock can.
  void FloodDeviceSignals(const std::string& device, int count);
  // Makes DeactivateConnection fail the way a polkit refusal does.
  void RefuseDeactivate();
  // The object paths DeactivateConnection was called with, in order.
  std::vector<std::string> DeactivateCalls();

  // Set when a call to the mock failed; tests assert on it.
  const std::string& error() const { return error_; }

 private:
  bool Call(const char* what, const char* member, sd_bus_message* call, std::string* out_string = nullptr);
  sd_bus_message* NewMockCall(const char* path, const char* member);
  void SetProperty(const std::string& path, const char* interface, const char* name, const char* type,
                   const void* value);

  Control& control_;
  std::string error_;
  std::map<std::string, std::uint32_t> device_states_;  // for StateChanged's previous state
};

}  // namespace qtest
