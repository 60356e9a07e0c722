#!/usr/bin/python3
"""Puts a call on the mock NetworkManager of a private system bus: a modem whose IP
interface is ppp0, with its active connection ACTIVATED, as a real mobile broadband call
looks once it is up. Run with the interpreter that has python3-dbusmock.

    DBUS_SYSTEM_BUS_ADDRESS=... nm_line.py online [INTERFACE]
"""
import sys
import time

import dbus

NM = "org.freedesktop.NetworkManager"
MANAGER = "/org/freedesktop/NetworkManager"
MOCK = "org.freedesktop.DBus.Mock"
DEVICE_IFACE = "org.freedesktop.NetworkManager.Device"
ACTIVE_IFACE = "org.freedesktop.NetworkManager.Connection.Active"
DEVICE_MODEM = 8
DEVICE_ACTIVATED = 100
AC_ACTIVATED = 2


def wait_for_mock(bus, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if bus.name_has_owner(NM):
            return
        time.sleep(0.05)
    sys.exit("nm_line: the mock NetworkManager did not appear on the bus")


def online(bus, interface):
    mock = dbus.Interface(bus.get_object(NM, MANAGER), MOCK)
    device = MANAGER + "/Devices/modem0"
    mock.AddObject(device, DEVICE_IFACE, {
        "DeviceType": dbus.UInt32(DEVICE_MODEM),
        "State": dbus.UInt32(DEVICE_ACTIVATED),
        "StateReason": dbus.Struct((dbus.UInt32(DEVICE_ACTIVATED), dbus.UInt32(0)), signature="uu"),
        "Interface": "ttyUSB0",
        "IpInterface": interface,
        "Managed": True,
        "ActiveConnection": dbus.ObjectPath("/"),
    }, dbus.Array([], signature="(ssss)"))
    settings = dbus.Interface(bus.get_object(NM, MANAGER + "/Settings"),
                              "org.freedesktop.NetworkManager.Settings")
    profile = settings.AddConnection(dbus.Dictionary({
        "connection": dbus.Dictionary({"id": "Bench ISP", "type": "gsm"}, signature="sv")},
        signature="sa{sv}"))
    # Devices are given afterwards: the mock forces devices given here into its own states.
    active = mock.AddActiveConnection(dbus.Array([], signature="s"), profile, "/", "bench0",
                                      dbus.UInt32(AC_ACTIVATED))
    mock.SetProperty(active, ACTIVE_IFACE, "Devices", dbus.Array([dbus.ObjectPath(device)], signature="o"))
    mock.SetProperty(device, DEVICE_IFACE, "ActiveConnection", dbus.ObjectPath(active))
    print(active)


def main():
    if len(sys.argv) < 2 or sys.argv[1] != "online":
        sys.exit(__doc__)
    bus = dbus.SystemBus()
    wait_for_mock(bus)
    online(bus, sys.argv[2] if len(sys.argv) > 2 else "ppp0")


if __name__ == "__main__":
    main()
