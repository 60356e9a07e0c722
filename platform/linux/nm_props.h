#pragma once
// Readers for NetworkManager's property dictionaries (GetAll replies and the changed
// properties of PropertiesChanged), positioned at the a{sv}.
#include <systemd/sd-bus.h>

#include "platform/linux/nm_model.h"

namespace platform::nm {

// Connection.Active properties, and VpnState of VPN.Connection. Negative errno when malformed.
int ReadConnectionProps(sd_bus_message* m, ConnectionProps* props);
// Device properties.
int ReadDeviceProps(sd_bus_message* m, DeviceProps* props);
// IP4Config and IP6Config properties.
int ReadIpConfigProps(sd_bus_message* m, IpConfigProps* props);

}  // namespace platform::nm
