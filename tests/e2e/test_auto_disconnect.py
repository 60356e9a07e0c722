"""Hanging up by itself after one minute, set by the user in the settings view.

This test waits for a minute of the program's own clock: the limit is counted in on-line
seconds and there is no faster clock to give an installed program.
"""

import unittest

from harness import CHECKBOX1, CLOCK_CAPTION, EDIT1, LABEL6, LEFT_ARROW, E2ETestCase, shows_overlay
from procs import wait_until


class AutoDisconnect(E2ETestCase):
    def test_one_minute_limit_counts_down_and_deactivates_at_the_limit(self):
        proc, window, call = self.start_online()
        x = self.s.x
        since = self.s.recording.mark()

        # Settings view, feature on, minutes "60" replaced by "1", all by mouse and keyboard.
        # The minutes box keeps no selection, so the old number is erased key by key.
        x.click(window, *LEFT_ARROW)
        x.click(window, *CHECKBOX1)
        x.click(window, *EDIT1)
        x.key("End", "BackSpace", "BackSpace")
        x.type_text("1")
        self.s.pointer_away()
        caption = x.caption(window)
        seconds = self.clock_seconds(caption)
        self.assertLess(seconds, 45, "the setting took too long to leave room for the countdown")

        def overlay():
            image = self.s.capture(window)
            return shows_overlay(image) and (image, x.caption(window))

        image, caption = wait_until(overlay, timeout=90, what="the countdown overlay",
                                    describe=lambda: x.caption(window))
        # The overlay comes on the tick that brings the count to nine seconds before the limit.
        self.assertGreaterEqual(self.clock_seconds(caption), 51, caption)
        self.assertLessEqual(self.clock_seconds(caption), 59, caption)
        self.assertEqual(self.s.nm.deactivate_calls(), [])
        self.s.recording.wait_for(["AutoHu"], since)

        lines = {image.region(*LABEL6)}

        def deactivated():
            lines.add(self.s.capture(window).region(*LABEL6))
            return self.s.nm.deactivate_calls() == [call.active]

        wait_until(deactivated, timeout=30, what="DeactivateConnection at the limit",
                   describe=lambda: (x.caption(window), self.s.nm.deactivate_calls()))
        self.s.recording.wait_for(["AutoHu", "Hangup"], since)
        # The hang-up came at one minute of counted clock, and the clock stopped there.
        wait_until(lambda: x.caption(window) == "Quorvane v1.0 - 00:01:00", what="the caption at the limit",
                   describe=lambda: x.caption(window))
        # The digit stepped down once a second while the line was counted down.
        self.assertGreaterEqual(len(lines), 5, "the countdown line hardly changed")
        # Without Cancel the overlay stays, and the program goes on.
        self.assertTrue(shows_overlay(self.s.capture(window)))
        self.assertEqual(self.s.recording.names(since), ["AutoHu", "Hangup"])
        self.assertEqual(self.s.logind.power_off_calls(), [])
        self.assertTrue(proc.running())

    @staticmethod
    def clock_seconds(caption):
        match = CLOCK_CAPTION.match(caption or "")
        if not match:
            raise AssertionError("no clock in the caption %r" % caption)
        h, m, s = (int(v) for v in match.group(1).split(":"))
        return h * 3600 + m * 60 + s


if __name__ == "__main__":
    unittest.main()
