"""Against a real NetworkManager: a wired connection watched with --types all.

What the mock cannot show: the program follows the states the real daemon emits, counts the
bytes of the interface the daemon reports, and the daemon really takes the connection down
when the status line is clicked. Needs root and network namespaces; skipped without them.
"""

import unittest

from harness import CLOCK_CAPTION, STATUS_LINE, E2ETestCase
from netns import start_udp_traffic
from procs import wait_until
from real_nm import RealNetworkManager, real_nm_problem

PROFILE = "Wired e2e"


class RealNetworkManagerPeer(E2ETestCase):
    nm_mock = False

    def setUp(self):
        problem = real_nm_problem()
        if problem:
            self.skipTest(problem)
        super().setUp()
        self.nm = RealNetworkManager(self.s.group, self.s.env)
        self.s.cleanups.append(self.nm.delete)
        self.nm.add_wired_profile(PROFILE)

    def test_wired_connection_is_followed_and_deactivated_on_click(self):
        # The program shares the daemon's network namespace, so it reads qvnm0's counters.
        proc = self.s.start("--types", "all", prefix=self.nm.ns.prefix())
        window = self.s.window()
        self.s.caption_matches(window, r"^Quorvane v1\.0$")
        since = self.s.recording.mark()

        self.nm.up(PROFILE)

        # A wired link has no authentication step: found, then on line.
        self.s.recording.wait_for(["Dial", "Online"], since)
        self.s.caption_matches(window, CLOCK_CAPTION.pattern)
        self.assertEqual(self.s.x.icon_name(window), CLOCK_CAPTION.match(self.s.x.caption(window)).group(1))

        self.s.pointer_away()
        start_udp_traffic(self.s.group, self.s.env, self.nm.ns, self.nm.lan, self.nm.PEER)
        busy = self.watch_activity(window, lambda seen: seen["tx"] >= 3 and seen["rx"] >= 3)
        self.observe("activity while traffic flows", "%d beacon frames, TX lit in %d and RX lit in %d of %d captures"
                     % (len(busy["beacon"]), busy["tx"], busy["rx"], busy["captures"]))
        self.assertEqual(self.nm.active_names(), [PROFILE])

        hang_up = self.s.recording.mark()
        self.s.x.click(window, *STATUS_LINE)

        self.s.recording.wait_for(["Hangup"], hang_up)
        wait_until(lambda: self.nm.active_names() == [], what="NetworkManager to deactivate the profile",
                   describe=self.nm.active_names)
        wait_until(lambda: self.nm.device_state() == "disconnected", what="qvnm0 disconnected",
                   describe=self.nm.device_state)
        self.assertRegex(self.s.x.caption(window), CLOCK_CAPTION)

        # Seeking again: the next activation is found and announced.
        again = self.s.recording.mark()
        self.nm.up(PROFILE)
        self.s.recording.wait_for(["Dial", "Online"], again)
        self.assertTrue(proc.running())


if __name__ == "__main__":
    unittest.main()
