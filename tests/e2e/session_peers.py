"""A private session bus with the desktop's peers on it: python-dbusmock's notification server
and a StatusNotifierWatcher that records the items registering with it, standing in for the
tray host. The program finds the bus through DBUS_SESSION_BUS_ADDRESS."""

import os

import dbus

from dbus_peers import BUS_CONFIG
from procs import wait_until

# The system bus's configuration, as a session bus.
SESSION_BUS_CONFIG = BUS_CONFIG.replace("<type>system</type>", "<type>session</type>")

MOCK_IFACE = "org.freedesktop.DBus.Mock"
NOTIFICATIONS = "org.freedesktop.Notifications"
NOTIFICATIONS_PATH = "/org/freedesktop/Notifications"
WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
MENU_IFACE = "com.canonical.dbusmenu"
ITEM_IFACE = "org.kde.StatusNotifierItem"


class SessionBus:
    def __init__(self, group, env):
        self.address = "unix:path=" + os.path.join(group.root, "session_bus_socket")
        config = os.path.join(group.root, "session-bus.conf")
        with open(config, "w") as f:
            f.write(SESSION_BUS_CONFIG.format(address=self.address))
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.group = group
        group.start("session-dbus-daemon", ["dbus-daemon", "--config-file=" + config, "--nofork"], self.env)
        self.connection = wait_until(self._connect, what="the private session bus")

    def _connect(self):
        try:
            return dbus.bus.BusConnection(self.address)
        except dbus.DBusException:
            return None

    def _mock(self, name, args, what):
        self.group.start(what, ["/usr/bin/python3", "-m", "dbusmock"] + args, self.env)
        wait_until(lambda: self.connection.name_has_owner(name), what="the %s on the session bus" % what)

    def start_notification_server(self):
        self._mock(NOTIFICATIONS, ["-t", "notification_daemon"], "notification server")
        self.notifications = dbus.Interface(self.connection.get_object(NOTIFICATIONS, NOTIFICATIONS_PATH), MOCK_IFACE)

    def notified(self):
        """(summary, body, actions) of every Notify call, in order."""
        return [(str(a[3]), str(a[4]), [str(x) for x in a[5]]) for _, a in self.notifications.GetMethodCalls("Notify")]

    def press(self, notification_id, key):
        """What the server sends when the user presses a notification's button."""
        self.notifications.EmitSignal(NOTIFICATIONS, "ActionInvoked", "us",
                                      [dbus.UInt32(notification_id), key])

    def start_watcher(self):
        self._mock(WATCHER, [WATCHER, WATCHER_PATH, WATCHER], "tray watcher")
        self.watcher = dbus.Interface(self.connection.get_object(WATCHER, WATCHER_PATH), MOCK_IFACE)
        self.watcher.AddMethod(WATCHER, "RegisterStatusNotifierItem", "s", "", "")

    def registered_item(self):
        calls = self.watcher.GetMethodCalls("RegisterStatusNotifierItem")
        return str(calls[-1][1][0]) if calls else None


class TrayItem:
    """The program's tray item as a host reads and drives it."""

    def __init__(self, connection, service):
        self.item = connection.get_object(service, "/StatusNotifierItem")
        self.menu = dbus.Interface(connection.get_object(service, "/MenuBar"), MENU_IFACE)

    def tooltip(self):
        tip = self.item.Get(ITEM_IFACE, "ToolTip", dbus_interface="org.freedesktop.DBus.Properties")
        return str(tip[2]), str(tip[3])

    def items(self):
        """{label: (id, properties)} of the menu, as GetLayout gives it after AboutToShow."""
        self.menu.AboutToShow(0)
        _, (_, _, children) = self.menu.GetLayout(0, -1, [])
        out = {}
        for child in children:
            item_id, props, _ = child
            label = str(props.get("label", "-"))
            out[label] = (int(item_id), {str(k): v for k, v in props.items()})
        return out

    def click(self, label):
        item_id, _ = self.items()[label]
        self.menu.Event(item_id, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))
