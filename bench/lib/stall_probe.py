#!/usr/bin/python3
"""The GUI-thread stall probe and the NetworkManager faults it is measured under, on the
mock NetworkManager of a private system bus. Run with the interpreter that has
python3-dbusmock.

    stall_probe.py slow [SECONDS]         the manager's Properties.Get takes SECONDS (30)
    stall_probe.py flood RATE SECONDS     the mock sends RATE device signals a second
    stall_probe.py probe PID SECONDS      pings PID's bus connection, prints the round trips

Quorvane handles its system-bus connection on the GUI thread, and sd-bus answers
org.freedesktop.DBus.Peer.Ping there, so a ping's round trip is as long as the thread is
held: a blocking call, a long handler, a flood it cannot keep up with.
"""
import json
import sys
import time

import dbus

NM = "org.freedesktop.NetworkManager"
MANAGER = "/org/freedesktop/NetworkManager"
MOCK = "org.freedesktop.DBus.Mock"
DEVICE_IFACE = "org.freedesktop.NetworkManager.Device"
FLOOD_DEVICE = MANAGER + "/Devices/flood0"
PING_GAP = 0.02  # between the end of one ping and the next


def slow(bus, seconds):
    mock = dbus.Interface(bus.get_object(NM, MANAGER), MOCK)
    mock.AddMethod("org.freedesktop.DBus.Properties", "Get", "ss", "v",
                   "time.sleep(%f); ret = dbus.Array([], signature='o')" % seconds)


def flood(bus, rate, seconds):
    """Blocks for the flood's length; the mock answers nothing else meanwhile."""
    mock = dbus.Interface(bus.get_object(NM, MANAGER), MOCK)
    # A device no connection uses: every signal is matched, delivered and handled, and
    # changes nothing the monitor shows.
    mock.AddObject(FLOOD_DEVICE, DEVICE_IFACE, {"DeviceType": dbus.UInt32(1), "State": dbus.UInt32(100)}, [])
    device = dbus.Interface(bus.get_object(NM, FLOOD_DEVICE), MOCK)
    device.AddMethod(MOCK, "Flood", "dd", "u", "\n".join([
        "rate, seconds = args",
        "start = time.monotonic(); n = 0",
        "while time.monotonic() - start < seconds:",
        "    due = int((time.monotonic() - start) * rate)",
        "    while n < due:",
        "        self.EmitSignal('%s', 'StateChanged', 'uuu',"
        " [dbus.UInt32(100), dbus.UInt32(30), dbus.UInt32(0)])" % DEVICE_IFACE,
        "        n += 1",
        "    time.sleep(0.001)",
        "ret = dbus.UInt32(n)",
    ]))
    sent = device.Flood(float(rate), float(seconds), timeout=seconds + 120)
    print(json.dumps({"signals": int(sent), "seconds": seconds}))


def connection_of(bus, pid, seconds=20.0):
    driver = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"), "org.freedesktop.DBus")
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for name in driver.ListNames():
            if not name.startswith(":"):
                continue
            try:
                if int(driver.GetConnectionUnixProcessID(name)) == pid:
                    return str(name)
            except dbus.DBusException:
                pass
        time.sleep(0.1)
    sys.exit("stall_probe: process %d never connected to the bus" % pid)


def probe(bus, pid, seconds):
    name = connection_of(bus, pid)
    peer = dbus.Interface(bus.get_object(name, "/", introspect=False), "org.freedesktop.DBus.Peer")
    trips = []
    lost = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        start = time.monotonic()
        try:
            peer.Ping(timeout=40)
            trips.append((time.monotonic() - start) * 1000.0)
        except dbus.DBusException:
            lost += 1
        time.sleep(PING_GAP)
    trips.sort()
    print(json.dumps({
        "pings": len(trips),
        "lost": lost,
        "max_ms": round(trips[-1], 1) if trips else None,
        "p99_ms": round(trips[int(len(trips) * 0.99)], 1) if trips else None,
        "median_ms": round(trips[len(trips) // 2], 2) if trips else None,
        "over_100ms": sum(1 for t in trips if t > 100.0),
    }))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bus = dbus.SystemBus()
    what = sys.argv[1]
    if what == "slow":
        slow(bus, float(sys.argv[2]) if len(sys.argv) > 2 else 30.0)
    elif what == "flood" and len(sys.argv) == 4:
        flood(bus, float(sys.argv[2]), float(sys.argv[3]))
    elif what == "probe" and len(sys.argv) == 4:
        probe(bus, int(sys.argv[2]), float(sys.argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
