"""A real NetworkManager as a test peer, shut away from the machine's own network.

It runs in a network namespace of its own that holds one end of a veth pair (the other end
waits in a second namespace as the "LAN"), in a mount namespace of its own with /sys
read-only (so it does not wait for udev) and private tmpfs on /run and its state directory,
and on the test's private system bus. It manages the veth end alone and nothing else.
"""

import os
import subprocess
import time

from netns import Namespace, namespace_problem
from procs import wait_until

NM_CONFIG = """[main]
plugins=keyfile
no-auto-default=*
dns=none
rc-manager=unmanaged
auth-polkit=false

[keyfile]
path={connections}
unmanaged-devices=except:interface-name:{interface}

[logging]
level=INFO
"""


def real_nm_problem():
    problem = namespace_problem()
    if problem:
        return problem
    if not os.access("/usr/sbin/NetworkManager", os.X_OK):
        return "NetworkManager is not installed"
    if not os.access("/usr/bin/nmcli", os.X_OK):
        return "nmcli is not installed"
    return None


class RealNetworkManager:
    INTERFACE = "qvnm0"
    ADDRESS, PEER = "10.198.0.1", "10.198.0.2"

    def __init__(self, group, env, tag=None):
        tag = tag or str(os.getpid())
        self.env = env
        self.ns = Namespace("qv-%s-nm" % tag)
        try:
            self.lan = Namespace("qv-%s-lan" % tag)
        except BaseException:
            self.ns.delete()
            raise
        self.ns.run("ip", "link", "add", self.INTERFACE, "type", "veth", "peer", "name", "lan0", "netns",
                    self.lan.name)
        self.lan.run("ip", "addr", "add", self.PEER + "/30", "dev", "lan0")
        self.lan.run("ip", "link", "set", "lan0", "up")

        directory = os.path.join(group.root, "nm")
        for sub in ("connections", "conf.d", "system-conf.d", "state"):
            os.makedirs(os.path.join(directory, sub), mode=0o700, exist_ok=True)
        config = os.path.join(directory, "NetworkManager.conf")
        with open(config, "w") as f:
            f.write(NM_CONFIG.format(connections=os.path.join(directory, "connections"), interface=self.INTERFACE))
        state = os.path.join(directory, "state")
        bus_socket = env["DBUS_SYSTEM_BUS_ADDRESS"].partition("unix:path=")[2]
        script = " && ".join([
            "mount -o remount,ro /sys",
            "mount -t tmpfs nm-run /run",
            "mount -t tmpfs nm-lib /var/lib/NetworkManager",
            # VPN plugins' helpers report to the system bus at its fixed path, whatever
            # DBUS_SYSTEM_BUS_ADDRESS says: the private bus is put there, inside this /run only.
            "mkdir -p /run/dbus",
            "touch /run/dbus/system_bus_socket",
            "mount --bind %s /run/dbus/system_bus_socket" % bus_socket,
            "exec NetworkManager --debug --log-level=INFO --config=%s --config-dir=%s/conf.d --system-config-dir=%s/system-conf.d "
            "--intern-config=%s/intern.conf --state-file=%s/NetworkManager.state --pid-file=/run/nm.pid"
            % (config, directory, directory, state, state),
        ])
        # --debug keeps it in the foreground and logs to stderr, not to the machine's syslog.
        self.proc = group.start("NetworkManager", self.ns.prefix() + ["unshare", "--mount", "--propagation",
                                                                     "private", "sh", "-c", script], env)
        wait_until(lambda: self.nmcli("-t", "-f", "DEVICE,STATE", "device", check=False).find(self.INTERFACE) >= 0,
                   what="NetworkManager to manage %s" % self.INTERFACE, describe=lambda: self.proc.log()[-2000:])

    def nmcli(self, *args, check=True):
        result = subprocess.run(["nmcli"] + list(args), env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=60)
        if check and result.returncode != 0:
            raise RuntimeError("nmcli %s failed: %s" % (" ".join(args), result.stdout.decode()))
        return result.stdout.decode()

    def add_wired_profile(self, name, gateway=False):
        """A manual IPv4 profile on the veth; with gateway, its default route points at the LAN
        end, which NetworkManager wants of a link before it starts a VPN over it."""
        extra = ["ipv4.gateway", self.PEER] if gateway else []
        self.nmcli("connection", "add", "type", "ethernet", "ifname", self.INTERFACE, "con-name", name,
                   "autoconnect", "no", "ipv4.method", "manual", "ipv4.addresses", self.ADDRESS + "/30",
                   "ipv6.method", "disabled", *extra)

    def up(self, name):
        self.nmcli("--wait", "30", "connection", "up", name)

    def active_names(self):
        out = self.nmcli("-t", "-f", "NAME", "connection", "show", "--active")
        return [line for line in out.splitlines() if line]

    def device_state(self):
        out = self.nmcli("-t", "-f", "DEVICE,STATE", "device")
        for line in out.splitlines():
            device, _, state = line.partition(":")
            if device == self.INTERFACE:
                return state
        return None

    def delete(self):
        self.ns.delete()
        self.lan.delete()


def openvpn_problem():
    problem = real_nm_problem()
    if problem:
        return problem
    if not os.access("/usr/sbin/openvpn", os.X_OK):
        return "openvpn is not installed"
    if not os.path.exists("/usr/lib/NetworkManager/VPN/nm-openvpn-service.name"):
        return "NetworkManager's OpenVPN plugin (network-manager-openvpn) is not installed"
    if not os.path.exists("/dev/net/tun"):
        return "no /dev/net/tun"
    return None


class OpenVpnTunnel:
    """An OpenVPN server with a static key on the LAN end, and the profile that reaches it.

    The tunnel runs over the wired link; its far end answers at SERVER_TUNNEL, so traffic
    to that address crosses the client's tun device alone.
    """

    CLIENT_TUNNEL, SERVER_TUNNEL = "10.8.0.2", "10.8.0.1"
    CIPHER = "AES-256-CBC"

    def __init__(self, group, env, nm):
        self.nm = nm
        directory = os.path.join(group.root, "openvpn")
        os.makedirs(directory, mode=0o700, exist_ok=True)
        self.key = os.path.join(directory, "static.key")
        subprocess.run(["openvpn", "--genkey", "secret", self.key], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.STDOUT, timeout=30)
        self.server = group.start("openvpn-server", nm.lan.prefix() + [
            "openvpn", "--dev", "tun", "--dev-type", "tun", "--proto", "udp", "--local", nm.PEER, "--port", "1194",
            "--ifconfig", self.SERVER_TUNNEL, self.CLIENT_TUNNEL, "--secret", self.key, "--cipher", self.CIPHER,
            "--verb", "3"], env)
        wait_until(lambda: "link local (bound)" in self.server.log(), what="the OpenVPN server to listen",
                   describe=lambda: self.server.log()[-1000:])

    def add_profile(self, name):
        data = ", ".join([
            "connection-type=static-key", "remote=" + self.nm.PEER, "port=1194", "proto-tcp=no",
            "static-key=" + self.key, "local-ip=" + self.CLIENT_TUNNEL, "remote-ip=" + self.SERVER_TUNNEL,
            "cipher=" + self.CIPHER])
        self.nm.nmcli("connection", "add", "type", "vpn", "vpn-type", "openvpn", "con-name", name, "autoconnect",
                      "no", "vpn.data", data, "ipv4.never-default", "yes", "ipv6.method", "ignore")
