"""A typical mobile-broadband call, end to end, as the user sees and hears it."""

import re
import unittest

from harness import CLOCK_CAPTION, E2ETestCase, ModemCall
from netns import PointToPointLink, namespace_problem
from procs import wait_until


class TypicalCall(E2ETestCase):
    def test_call_is_followed_with_cues_clock_beacon_and_lights(self):
        # The program runs in a network namespace of its own with a ppp0 there, so its
        # counters see the traffic this test sends; without namespaces the rest still runs.
        problem = namespace_problem()
        link = None
        if not problem:
            link = PointToPointLink()
            self.s.cleanups.append(link.delete)
        proc = self.s.start(prefix=link.local.prefix() if link else ())
        window = self.s.window()
        props = self.s.x.properties(window)
        self.assertEqual(props["WM_NAME"], ["Quorvane v1.0"])
        self.assertEqual(props["_NET_WM_ICON_NAME"], ["Quorvane v1.0 "])

        call = ModemCall(self.s.nm, ip_interface="ppp0")
        since = self.s.recording.mark()
        call.appear()
        call.to_online(self.s.recording, since)
        # Nothing else was played: no hang-up, no repeated authentication cue.
        self.assertEqual(self.s.recording.names(since), ["Dial", "Auth", "AuthOk", "Online"])

        # The clock runs in the caption; the icon name (the task-bar text) is the clock alone.
        def clock_shown():
            props = self.s.x.properties(window)
            caption, icon = props.get("_NET_WM_NAME", [""])[0], props.get("_NET_WM_ICON_NAME", [""])[0]
            match = CLOCK_CAPTION.match(caption)
            return match and re.match(r"^00:00:0[1-9]$", match.group(1)) and (caption, icon)

        caption, icon = wait_until(clock_shown, what="the clock in the caption",
                                   describe=lambda: self.s.x.properties(window))
        self.assertEqual(icon, caption[len("Quorvane v1.0 - "):])
        self.assertEqual(self.s.x.properties(window)["WM_NAME"], self.s.x.properties(window)["_NET_WM_NAME"])
        self.s.caption_matches(window, r"^Quorvane v1\.0 - 00:00:0[2-9]$")

        with self.subTest("beacon and traffic lights"):
            if problem:
                self.skipTest(problem)
            self.s.pointer_away()
            # Before any traffic the beacon already turns, but both lights stay idle.
            quiet = self.watch_activity(window, lambda seen: len(seen["beacon"]) >= 3)
            self.assertEqual((quiet["tx"], quiet["rx"]), (0, 0), "a light was lit without traffic")
            quiet_since = self.s.recording.mark()

            link.start_traffic(self.s.group, self.s.env)
            busy = self.watch_activity(window, lambda seen: seen["tx"] >= 3 and seen["rx"] >= 3 and len(seen["beacon"]) >= 5)
            self.assertGreaterEqual(len(busy["beacon"]), 5)
            sent, received = link.counters()
            self.assertGreater(sent, 0)
            self.assertGreater(received, 0)
            # Each tick with traffic starts the traffic click.
            clicks = wait_until(lambda: len([s for s in self.s.recording.heard(quiet_since, clicks=True)
                                             if s.name == "SndRcv"]) >= 5, what="traffic clicks")
            self.assertTrue(clicks)
        self.assertTrue(proc.running())


if __name__ == "__main__":
    unittest.main()
