"""The two ends of a call: the user's click on the status line, and a drop NetworkManager reports."""

import unittest

from harness import CLOCK_CAPTION, LABEL3, STATUS_LINE, E2ETestCase, ModemCall
from procs import wait_until


class HangUp(E2ETestCase):
    def start_and_go_online(self):
        proc = self.s.start()
        window = self.s.window()
        self.s.caption_matches(window, r"^Quorvane v1\.0$")
        self.s.pointer_away()
        off_line = self.s.capture(window).region(*LABEL3)
        call = ModemCall(self.s.nm)
        since = self.s.recording.mark()
        call.appear()
        call.to_online(self.s.recording, since)
        self.s.caption_matches(window, CLOCK_CAPTION.pattern)
        self.assertNotEqual(self.s.capture(window).region(*LABEL3), off_line, "the status line never changed")
        return proc, window, call, off_line

    def wait_off_line_display(self, window, off_line):
        self.s.pointer_away()
        wait_until(lambda: self.s.capture(window).region(*LABEL3) == off_line,
                   what="the status line to show OFF LINE as at start")

    def expect_seeking(self, call):
        """A new call on the same modem is found: the dial cue sounds again."""
        since = self.s.recording.mark()
        ModemCall(self.s.nm, device=call.device, conn_id="Second call").appear()
        self.s.recording.wait_for(["Dial"], since)

    def test_click_on_status_line_deactivates_and_seeks_again(self):
        proc, window, call, off_line = self.start_and_go_online()
        self.assertEqual(self.s.nm.deactivate_calls(), [])
        since = self.s.recording.mark()

        self.s.x.click(window, *STATUS_LINE)

        wait_until(lambda: self.s.nm.deactivate_calls() == [call.active], what="DeactivateConnection",
                   describe=self.s.nm.deactivate_calls)
        self.s.recording.wait_for(["Hangup"], since)
        self.wait_off_line_display(window, off_line)
        # A hang-up by the program leaves the last clock in the caption.
        self.assertRegex(self.s.x.caption(window), CLOCK_CAPTION)
        self.assertEqual(self.s.recording.names(since), ["Hangup"])
        self.expect_seeking(call)
        self.assertEqual(self.s.nm.deactivate_calls(), [call.active])
        self.assertTrue(proc.running())

    def test_drop_reported_by_networkmanager_returns_to_off_line(self):
        proc, window, call, off_line = self.start_and_go_online()
        since = self.s.recording.mark()

        call.drop()

        self.s.recording.wait_for(["Hangup"], since)
        # After a lost call both texts lose the clock, the task-bar text its trailing blank too.
        wait_until(lambda: self.s.x.caption(window) == "Quorvane v1.0", what="the plain caption",
                   describe=lambda: self.s.x.caption(window))
        self.assertEqual(self.s.x.icon_name(window), "Quorvane v1.0")
        self.wait_off_line_display(window, off_line)
        self.assertEqual(self.s.nm.deactivate_calls(), [])
        self.assertEqual(self.s.recording.names(since), ["Hangup"])
        self.expect_seeking(call)
        self.assertTrue(proc.running())


if __name__ == "__main__":
    unittest.main()
