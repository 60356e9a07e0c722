"""Against a real NetworkManager and its OpenVPN plugin: a VPN call over a wired link.

The program runs with its default types, so the wired link below is not watched: what it
shows, plays and counts comes from the VPN alone. A static-key OpenVPN server waits on the
far end of the link; traffic to its tunnel address crosses the client's tun device only.
Needs root, network namespaces, /dev/net/tun, openvpn and network-manager-openvpn; skipped
without them.
"""

import time
import unittest

from harness import CLOCK_CAPTION, LABEL3, STATUS_LINE, E2ETestCase
from netns import start_udp_traffic
from procs import wait_until
from real_nm import OpenVpnTunnel, RealNetworkManager, openvpn_problem

WIRED = "Wired base"
VPN = "Tunnel e2e"
CALL = ["Dial", "Auth", "AuthOk", "Online"]


class RealVpnCall(E2ETestCase):
    nm_mock = False

    def setUp(self):
        problem = openvpn_problem()
        if problem:
            self.skipTest(problem)
        super().setUp()
        self.nm = RealNetworkManager(self.s.group, self.s.env)
        self.s.cleanups.append(self.nm.delete)
        self.nm.add_wired_profile(WIRED, gateway=True)
        self.tunnel = OpenVpnTunnel(self.s.group, self.s.env, self.nm)
        self.tunnel.add_profile(VPN)
        self.nm.up(WIRED)

    def status_images_until(self, window, done, timeout=30):
        """The status line's looks in the order they were shown, each once per showing,
        captured as fast as the server allows until done() holds."""
        shown = []
        deadline = time.monotonic() + timeout
        while not done():
            if time.monotonic() > deadline:
                self.fail("timed out; status looks so far: %d" % len(shown))
            image = self.s.x.capture(window)
            if image is not None:
                region = image.region(*LABEL3)
                if not shown or shown[-1] != region:
                    shown.append(region)
        return shown

    def test_vpn_call_is_announced_counted_and_hung_up_alone(self):
        proc = self.s.start(prefix=self.nm.ns.prefix())
        window = self.s.window()
        self.s.caption_matches(window, r"^Quorvane v1\.0$")
        self.s.pointer_away()
        off_line = self.s.capture(window).region(*LABEL3)
        self.assertEqual(self.nm.active_names(), [WIRED])

        since = self.s.recording.mark()
        self.nm.up(VPN)
        shown = self.status_images_until(window, lambda: self.s.recording.names(since)[:4] == CALL)
        # Let the ON LINE announcement settle, then take the last look.
        time.sleep(0.5)
        shown += [r for r in [self.s.capture(window).region(*LABEL3)] if r != shown[-1]]
        self.observe("cues of the call", self.s.recording.heard(since))
        self.observe("status looks in order", len(shown))
        self.assertEqual(self.s.recording.names(since), CALL, "each announcement once, in the typical order")
        self.assertEqual(shown[0], off_line)
        # Every look was shown once and never came back: the line moved forward only.
        # Besides OFF LINE at least the three announced by waiting cues (AUTHENTICATING,
        # AUTHENTICATED, ON LINE) are long enough to be caught on a loaded machine.
        self.assertEqual(len(set(shown)), len(shown), "a status came back after another")
        self.assertGreaterEqual(len(shown), 4)
        self.s.caption_matches(window, CLOCK_CAPTION.pattern)

        # Traffic through the tunnel alone: the base link is not watched.
        quiet = self.watch_activity(window, lambda seen: seen["captures"] >= 10)
        self.assertEqual((quiet["tx"], quiet["rx"]), (0, 0), "a light was lit before any traffic")
        traffic = self.s.recording.mark()
        before = self.tun_counters()
        start_udp_traffic(self.s.group, self.s.env, self.nm.ns, self.nm.lan, self.tunnel.SERVER_TUNNEL)
        busy = self.watch_activity(window, lambda seen: seen["tx"] >= 3 and seen["rx"] >= 3)
        after = self.tun_counters()
        self.observe("activity while traffic crosses the tunnel",
                     "TX lit in %d and RX lit in %d of %d captures; tun0 moved %d/%d bytes" % (
                         busy["tx"], busy["rx"], busy["captures"], after[0] - before[0], after[1] - before[1]))
        self.assertGreater(after[0], before[0])
        self.assertGreater(after[1], before[1])
        clicks = wait_until(lambda: [s for s in self.s.recording.heard(traffic, clicks=True) if s.name == "SndRcv"][4:],
                            what="traffic clicks")
        self.assertTrue(clicks)

        # A click hangs up the VPN, and only the VPN.
        hang_up = self.s.recording.mark()
        self.s.x.click(window, *STATUS_LINE)
        self.s.recording.wait_for(["Hangup"], hang_up)
        wait_until(lambda: self.nm.active_names() == [WIRED], what="NetworkManager to take the VPN down alone",
                   describe=self.nm.active_names)
        self.assertEqual(self.nm.device_state(), "connected")
        wait_until(lambda: self.s.capture(window).region(*LABEL3) == off_line, what="OFF LINE after the hang-up")

        # Called again and dropped from outside: seen as a drop, with its cue.
        again = self.s.recording.mark()
        self.nm.up(VPN)
        self.s.recording.wait_for(CALL, again)
        drop = self.s.recording.mark()
        self.nm.nmcli("connection", "down", VPN)
        self.s.recording.wait_for(["Hangup"], drop)
        wait_until(lambda: self.s.capture(window).region(*LABEL3) == off_line, what="OFF LINE after the drop")
        # The connection then vanished: the after-loss reset puts the plain title back.
        self.s.caption_matches(window, r"^Quorvane v1\.0$")
        self.assertEqual(self.nm.active_names(), [WIRED])
        self.assertTrue(proc.running())

    def tun_counters(self):
        out = self.nm.ns.run("cat", "/sys/class/net/tun0/statistics/tx_bytes", "/sys/class/net/tun0/statistics/rx_bytes")
        tx, rx = out.split()
        return int(tx), int(rx)


if __name__ == "__main__":
    unittest.main()
