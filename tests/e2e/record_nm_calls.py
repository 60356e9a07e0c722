"""Records the state sequences a real NetworkManager emits for the calls this machine can
make, as fixtures for the backend's tests (tests/platform/linux/recorded).

Run as root: /usr/bin/python3 tests/e2e/record_nm_calls.py [OUTPUT_DIR]

It starts the same private world as the real-NetworkManager tests (a private system bus,
NetworkManager in namespaces with a wired link, an OpenVPN server on the far end), watches
the bus with busctl, makes each call and writes one file per call: the states NetworkManager
announced for that call's active connection, its VPN and its own device, in bus order.

Not recordable here: modem and PPPoE calls (no /dev/ppp, no modem) and WireGuard (no kernel
support; NetworkManager then fails the activation before any active connection exists, so
there is nothing a monitor could see).
"""

import json
import os
import subprocess
import sys
import tempfile
import time

from dbus_peers import PrivateBus
from procs import ProcessGroup, base_environment, wait_until
from real_nm import OpenVpnTunnel, RealNetworkManager

NM = "org.freedesktop.NetworkManager"
WIRED = "Wired"


def calls(tunnel):
    """(file name, profile, connection type, how the call ends, what it is, nmcli add arguments)."""
    peer = RealNetworkManager.PEER
    static = ("connection-type=static-key, remote=%s, static-key=%s, local-ip=%s, remote-ip=%s, cipher=%s" % (
        peer, tunnel.key, tunnel.CLIENT_TUNNEL, tunnel.SERVER_TUNNEL, tunnel.CIPHER))
    return [
        ("ethernet_up_down", WIRED, "802-3-ethernet", "down",
         "a wired link with a manual address, up, then taken down with nmcli", None),
        ("vpn_openvpn_up_down", "VPN", "vpn", "down",
         "an OpenVPN static-key tunnel over the wired link, up, then taken down with nmcli",
         ["type", "vpn", "vpn-type", "openvpn", "vpn.data", static, "ipv4.never-default", "yes",
          "ipv6.method", "ignore"]),
        ("vpn_openvpn_bad_key", "BadKey", "vpn", "fails",
         "an OpenVPN static-key tunnel whose key file does not exist: the plugin fails it",
         ["type", "vpn", "vpn-type", "openvpn", "vpn.data", static.replace(tunnel.key, "/nonexistent.key"),
          "ipv6.method", "ignore"]),
        ("vpn_openvpn_secret_refused", "NoSecret", "vpn", "fails",
         "an OpenVPN password tunnel without a saved password: nmcli's agent is asked and has none",
         ["type", "vpn", "vpn-type", "openvpn", "vpn.data",
          "connection-type=password, remote=%s, username=u, password-flags=2, ca=%s" % (peer, tunnel.key),
          "ipv6.method", "ignore"]),
    ]


class Recorder:
    def __init__(self, messages):
        self.messages = messages
        self.ifaces = {}  # device path -> interface name

    def sequence(self, profile):
        """The lines for the active connection whose Id is profile."""
        active, device, lines = None, None, []
        for m in self.messages:
            if m.get("type") != "signal":
                continue
            member, iface, path = m.get("member"), m.get("interface"), m.get("path")
            data = m.get("payload", {}).get("data", [])
            if member == "InterfacesAdded":
                obj, interfaces = data
                dev = interfaces.get(NM + ".Device")
                if dev and "Interface" in dev:
                    self.ifaces[obj] = dev["Interface"]["data"]
                ac = interfaces.get(NM + ".Connection.Active")
                if ac and ac.get("Id", {}).get("data") == profile and active is None:
                    active = obj
                    devices = ac.get("Devices", {}).get("data", [])
                    vpn = ac.get("Vpn", {}).get("data", False)
                    device = None if vpn or not devices else devices[0]
                    lines.append("active %d" % ac["State"]["data"])
                    vpn_iface = interfaces.get(NM + ".VPN.Connection")
                    if vpn_iface:
                        lines.append("vpn %d" % vpn_iface["VpnState"]["data"])
            elif active is None:
                continue
            elif member == "StateChanged" and iface == NM + ".Connection.Active" and path == active:
                lines.append("active %d" % data[0])
            elif member == "VpnStateChanged" and path == active:
                lines.append("vpn %d" % data[0])
            elif member == "StateChanged" and iface == NM + ".Device" and path == device:
                lines.append("device %d %d" % (data[0], data[1]))
            elif member == "PropertiesChanged" and path == "/org/freedesktop/NetworkManager" and data[0] == NM:
                listed = data[1].get("ActiveConnections")
                if listed is not None and active not in listed["data"]:
                    lines.append("gone")
                    break
        return lines


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "platform", "linux", "recorded")
    root = tempfile.mkdtemp(prefix="quorvane-record-")
    for sub in ("home", "runtime", "work"):
        os.makedirs(os.path.join(root, sub), mode=0o700)
    group = ProcessGroup(root)
    nm = None
    try:
        bus = PrivateBus(group, base_environment(root))
        env = bus.env
        trace = os.path.join(root, "bus.json")
        with open(trace, "wb") as f:
            group.start("busctl-monitor", ["busctl", "--address=" + bus.address,
                                           "monitor", "--json=short"], env, stdout=f)
        nm = RealNetworkManager(group, env, tag="rec%d" % os.getpid())
        version = "NetworkManager %s, network-manager-openvpn %s" % (
            nm.nmcli("--version").split()[-1],
            subprocess.run(["dpkg-query", "-W", "-f=${Version}", "network-manager-openvpn"],
                           stdout=subprocess.PIPE, text=True).stdout.strip())
        nm.add_wired_profile(WIRED, gateway=True)
        tunnel = OpenVpnTunnel(group, env, nm)
        plan = calls(tunnel)
        for _, profile, _, _, _, args in plan:
            if args:
                nm.nmcli("connection", "add", "con-name", profile, "autoconnect", "no", *args)
        for name, profile, _, end, _, _ in plan:
            if name != "ethernet_up_down":
                continue
            nm.up(profile)
            time.sleep(1)
            nm.nmcli("connection", "down", profile)
        nm.up(WIRED)
        for name, profile, _, end, _, _ in plan:
            if name == "ethernet_up_down":
                continue
            nm.nmcli("--wait", "30", "connection", "up", profile, check=(end != "fails"))
            time.sleep(1)
            if end == "down":
                nm.nmcli("connection", "down", profile)
            wait_until(lambda: profile not in nm.active_names(), what="%s to go" % profile)
        time.sleep(1)
        group.stop_all()
        messages = []
        with open(trace) as f:
            for line in f:
                line = line.strip()
                if line:
                    try:
                        messages.append(json.loads(line))
                    except ValueError:
                        pass
        recorder = Recorder(messages)
        os.makedirs(out_dir, exist_ok=True)
        for name, profile, conn_type, _, what, _ in plan:
            lines = recorder.sequence(profile)
            with open(os.path.join(out_dir, name + ".txt"), "w") as f:
                f.write("# Recorded from %s (%s) by tests/e2e/record_nm_calls.py:\n# %s\n" % (
                    version, time.strftime("%Y-%m-%d"), what))
                f.write("type %s\n" % conn_type)
                f.write("\n".join(lines) + "\n")
            print(name, " | ".join(lines))
    finally:
        group.stop_all()
        if nm:
            nm.delete()


if __name__ == "__main__":
    main()
