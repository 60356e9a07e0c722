"""A point-to-point link between two network namespaces of the test's own.

The program's end of the link is named like a modem's IP interface (ppp0), and the program
runs in that namespace, so the byte counters it reads are the ones ping moves. Nothing is
created in the machine's own namespace: the link is made inside the first namespace and its
far end moved straight into the second.
"""

import os
import subprocess
import unittest


def _ip(*args):
    return subprocess.run(["ip"] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)


def namespace_problem():
    """Why network namespaces cannot be used here, or None when they can."""
    if os.geteuid() != 0:
        return "network namespaces need root"
    probe = "qv-probe-%d" % os.getpid()
    result = _ip("netns", "add", probe)
    if result.returncode != 0:
        return "cannot create a network namespace: " + result.stderr.decode(errors="replace").strip()
    _ip("netns", "del", probe)
    return None


def require_namespaces(test):
    problem = namespace_problem()
    if problem:
        test.skipTest(problem)


def start_udp_traffic(group, env, sender, echoer, address):
    """Datagrams out of the sender's namespace and their echoes back in: both counters move."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "udp_traffic.py")
    group.start("udp-echo", echoer.prefix() + ["/usr/bin/python3", script, "echo", "7777"], env)
    group.start("udp-send", sender.prefix() + ["/usr/bin/python3", script, "send", address, "7777"], env)


class Namespace:
    def __init__(self, name):
        self.name = name
        result = _ip("netns", "add", name)
        if result.returncode != 0:
            raise unittest.SkipTest("cannot create network namespace %s: %s" % (name, result.stderr.decode()))
        self.run("ip", "link", "set", "lo", "up")
        # No IPv6: its router and neighbour solicitations would move the counters by
        # themselves, and the tests want them still until they send something.
        self.run("sysctl", "-q", "-w", "net.ipv6.conf.all.disable_ipv6=1", "net.ipv6.conf.default.disable_ipv6=1")

    def run(self, *argv):
        result = subprocess.run(["ip", "netns", "exec", self.name] + list(argv), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=30)
        if result.returncode != 0:
            raise RuntimeError("%s in %s failed: %s" % (" ".join(argv), self.name, result.stdout.decode()))
        return result.stdout.decode()

    def prefix(self):
        """The command prefix that runs a program inside this namespace (with its own /sys)."""
        return ["ip", "netns", "exec", self.name]

    def delete(self):
        _ip("netns", "del", self.name)


class PointToPointLink:
    """ppp0 in the program's namespace, its peer in a second one."""

    ADDRESS, PEER = "10.199.0.1", "10.199.0.2"

    def __init__(self, interface="ppp0", tag=None):
        tag = tag or str(os.getpid())
        self.interface = interface
        self.local = Namespace("qv-%s-a" % tag)
        try:
            self.remote = Namespace("qv-%s-b" % tag)
        except BaseException:
            self.local.delete()
            raise
        self.local.run("ip", "link", "add", interface, "type", "veth", "peer", "name", "peer0",
                       "netns", self.remote.name)
        self.local.run("ip", "addr", "add", self.ADDRESS + "/30", "dev", interface)
        self.remote.run("ip", "addr", "add", self.PEER + "/30", "dev", "peer0")
        self.local.run("ip", "link", "set", interface, "up")
        self.remote.run("ip", "link", "set", "peer0", "up")

    def counters(self):
        """(sent, received) bytes of the program's end, as the kernel counts them."""
        out = self.local.run("cat", "/sys/class/net/%s/statistics/tx_bytes" % self.interface,
                             "/sys/class/net/%s/statistics/rx_bytes" % self.interface)
        tx, rx = out.split()
        return int(tx), int(rx)

    def start_traffic(self, group, env):
        start_udp_traffic(group, env, self.local, self.remote, self.PEER)

    def delete(self):
        self.local.delete()
        self.remote.delete()
