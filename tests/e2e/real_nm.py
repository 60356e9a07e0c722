"""A real NetworkManager as a test peer, shut away from the machine's own network.

It runs in a network namespace of its own that holds one end of a veth pair (the other end
waits in a second namespace as the "LAN"), in a mount namespace of its own with /sys
read-only (so it does not wait for udev) and private tmpfs on /run and its state directory,
and on the test's private system bus. It manages the veth end alone and nothing else.
"""

import os
import subprocess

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
        script = " && ".join([
            "mount -o remount,ro /sys",
            "mount -t tmpfs nm-run /run",
            "mount -t tmpfs nm-lib /var/lib/NetworkManager",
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

    def add_wired_profile(self, name):
        self.nmcli("connection", "add", "type", "ethernet", "ifname", self.INTERFACE, "con-name", name,
                   "autoconnect", "no", "ipv4.method", "manual", "ipv4.addresses", self.ADDRESS + "/30",
                   "ipv6.method", "disabled")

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
