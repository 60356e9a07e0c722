"""A private system bus with python-dbusmock's NetworkManager and logind on it.

The program finds the bus through DBUS_SYSTEM_BUS_ADDRESS, as every sd-bus client does, so
it never reaches the machine's own bus, NetworkManager or power management.
"""

import os

import dbus

from procs import wait_until

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>{address}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
"""

NM = "org.freedesktop.NetworkManager"
NM_PATH = "/org/freedesktop/NetworkManager"
DEVICE_IFACE = NM + ".Device"
ACTIVE_IFACE = NM + ".Connection.Active"
MOCK_IFACE = "org.freedesktop.DBus.Mock"

# NetworkManager's numbers.
DEVICE_TYPE_MODEM = 8
DEVICE = {"disconnected": 30, "prepare": 40, "config": 50, "need_auth": 60, "ip_config": 70,
          "ip_check": 80, "secondaries": 90, "activated": 100, "deactivating": 110}
ACTIVE = {"activating": 1, "activated": 2, "deactivating": 3, "deactivated": 4}


class PrivateBus:
    def __init__(self, group, env):
        # A socket path, not an abstract socket: a program in another network namespace
        # (the traffic tests) must still reach it.
        self.address = "unix:path=" + os.path.join(group.root, "system_bus_socket")
        config = os.path.join(group.root, "system-bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(address=self.address))
        self.env = dict(env, DBUS_SYSTEM_BUS_ADDRESS=self.address)
        self.proc = group.start("dbus-daemon", ["dbus-daemon", "--config-file=" + config, "--nofork"], self.env)
        self.connection = wait_until(self._connect, what="the private system bus")
        self.group = group

    def _connect(self):
        try:
            return dbus.bus.BusConnection(self.address)
        except dbus.DBusException:
            return None

    def start_mock(self, template, name):
        # The mock's output goes to a file: an unread pipe fills up and its calls stall.
        self.group.start("dbusmock-" + template, ["/usr/bin/python3", "-m", "dbusmock", "--system", "-t", template],
                         self.env)
        wait_until(lambda: self.connection.name_has_owner(name), what="the %s mock on the bus" % template)


class NetworkManagerMock:
    """Drives the mock through a modem call's states, as NetworkManager reports them."""

    def __init__(self, bus):
        bus.start_mock("networkmanager", NM)
        self.bus = bus.connection
        self.mock = dbus.Interface(self.bus.get_object(NM, NM_PATH), MOCK_IFACE)
        self._names = 0

    def _mock_of(self, path):
        return dbus.Interface(self.bus.get_object(NM, path), MOCK_IFACE)

    def add_modem(self, name="modem0", interface="ttyUSB0"):
        path = NM_PATH + "/Devices/" + name
        state = DEVICE["disconnected"]
        self.mock.AddObject(path, DEVICE_IFACE, {
            "DeviceType": dbus.UInt32(DEVICE_TYPE_MODEM),
            "State": dbus.UInt32(state),
            "StateReason": dbus.Struct((dbus.UInt32(state), dbus.UInt32(0)), signature="uu"),
            "Interface": interface,
            "IpInterface": "",
            "Driver": "option1",
            "Managed": True,
            "ActiveConnection": dbus.ObjectPath("/"),
            "AvailableConnections": dbus.Array([], signature="o"),
        }, dbus.Array([], signature="(ssss)"))
        # Listed by the manager, so that its DeactivateConnection finds the device.
        manager = dbus.Interface(self.bus.get_object(NM, NM_PATH), dbus.PROPERTIES_IFACE)
        devices = list(manager.Get(NM, "Devices")) + [dbus.ObjectPath(path)]
        self.mock.SetProperty(NM_PATH, NM, "Devices", dbus.Array(devices, signature="o"))
        self.mock.EmitSignal(NM, "DeviceAdded", "o", [dbus.ObjectPath(path)])
        return path

    def add_profile(self, conn_id, conn_type="gsm"):
        settings = dbus.Interface(self.bus.get_object(NM, NM_PATH + "/Settings"), NM + ".Settings")
        return str(settings.AddConnection(dbus.Dictionary(
            {"connection": dbus.Dictionary({"id": conn_id, "type": conn_type}, signature="sv")}, signature="sa{sv}")))

    def activate(self, profile, device):
        """A new active connection on device, still ACTIVATING; returns its path."""
        self._names += 1
        # No devices at creation: the mock would force them to ACTIVATED at once.
        active = str(self.mock.AddActiveConnection(dbus.Array([], signature="s"), profile, "/",
                                                   "e2e%d" % self._names, dbus.UInt32(ACTIVE["activating"])))
        self.mock.SetProperty(active, ACTIVE_IFACE, "Devices", dbus.Array([dbus.ObjectPath(device)], signature="o"))
        self.mock.SetProperty(device, DEVICE_IFACE, "ActiveConnection", dbus.ObjectPath(active))
        return active

    def set_device_state(self, device, name):
        props = dbus.Interface(self.bus.get_object(NM, device), dbus.PROPERTIES_IFACE)
        new, old = DEVICE[name], int(props.Get(DEVICE_IFACE, "State"))
        self.mock.SetProperty(device, DEVICE_IFACE, "State", dbus.UInt32(new))
        self.mock.SetProperty(device, DEVICE_IFACE, "StateReason",
                              dbus.Struct((dbus.UInt32(new), dbus.UInt32(0)), signature="uu"))
        self._mock_of(device).EmitSignal(DEVICE_IFACE, "StateChanged", "uuu",
                                         [dbus.UInt32(new), dbus.UInt32(old), dbus.UInt32(0)])

    def set_ip_interface(self, device, interface):
        self.mock.SetProperty(device, DEVICE_IFACE, "IpInterface", interface)

    def set_active_state(self, active, name):
        self.mock.SetProperty(active, ACTIVE_IFACE, "State", dbus.UInt32(ACTIVE[name]))
        self._mock_of(active).EmitSignal(ACTIVE_IFACE, "StateChanged", "uu",
                                         [dbus.UInt32(ACTIVE[name]), dbus.UInt32(0)])

    def remove_active(self, device, active):
        self.mock.RemoveActiveConnection(device, active)

    def active_connections(self):
        manager = dbus.Interface(self.bus.get_object(NM, NM_PATH), dbus.PROPERTIES_IFACE)
        return [str(p) for p in manager.Get(NM, "ActiveConnections")]

    def deactivate_calls(self):
        """The active-connection paths DeactivateConnection was called with, in order."""
        return [str(args[0]) for _, args in self.mock.GetMethodCalls("DeactivateConnection")]


class LogindMock:
    PATH = "/org/freedesktop/login1"

    def __init__(self, bus):
        bus.start_mock("logind", "org.freedesktop.login1")
        self.mock = dbus.Interface(bus.connection.get_object("org.freedesktop.login1", self.PATH), MOCK_IFACE)

    def refuse_power_off(self, message, name):
        """Makes PowerOff fail as polkit's refusal does, with this message and error name."""
        self.mock.AddMethod("org.freedesktop.login1.Manager", "PowerOff", "b", "",
                            "raise dbus.exceptions.DBusException(%r, name=%r)" % (message, name))

    def power_off_calls(self):
        """The argument lists of every PowerOff call."""
        return [[bool(a) for a in args] for _, args in self.mock.GetMethodCalls("PowerOff")]
