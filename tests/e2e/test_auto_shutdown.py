"""Powering the computer off after a call, behind a ten-second countdown, and its Cancel.

The power-off request goes to the mock logind on the test's own bus; the test reads what it
was asked.
"""

import unittest

from harness import CANCEL, CHECKBOX2, LABEL6, LEFT_ARROW, STATUS_LINE, E2ETestCase, shows_overlay
from procs import wait_until
from xserver import XServer


class AutoShutdown(E2ETestCase):
    def tick_auto_shutdown(self, window):
        """Opens the settings, ticks "Auto Shutdown when disconnected", returns to the status line."""
        x = self.s.x
        x.click(window, *LEFT_ARROW)
        x.click(window, *CHECKBOX2)
        x.click(window, *LEFT_ARROW)

    def overlay_shown(self, window):
        image = self.s.x.capture(window)
        return shows_overlay(image) and image

    def centred(self, window):
        info = self.s.x.window_info(window)
        centre = (info["x"] + info["width"] / 2, info["y"] + info["height"] / 2)
        screen = (XServer.SCREEN[0] / 2, XServer.SCREEN[1] / 2)
        # The frame (when there is one) moves the client area a little off the exact centre.
        return abs(centre[0] - screen[0]) < 40 and abs(centre[1] - screen[1]) < 40

    def test_hang_up_with_auto_shutdown_counts_down_and_powers_off(self):
        proc, window, call = self.start_online()
        self.assertFalse(self.centred(window))
        self.tick_auto_shutdown(window)
        since = self.s.recording.mark()

        self.s.x.click(window, *STATUS_LINE)

        wait_until(lambda: self.s.nm.deactivate_calls() == [call.active], what="DeactivateConnection")
        self.s.recording.wait_for(["Hangup"], since)
        wait_until(lambda: self.centred(window), what="the window at the screen centre",
                   describe=lambda: self.s.x.window_info(window))
        self.s.pointer_away()
        image = wait_until(lambda: self.overlay_shown(window), what="the shutdown overlay")
        self.assertEqual(self.s.logind.power_off_calls(), [], "powered off before the countdown ran")

        lines = {image.region(*LABEL6)}

        def ended():
            image = self.overlay_shown(window)
            if image:
                lines.add(image.region(*LABEL6))
            return not proc.running()

        wait_until(ended, timeout=60, what="the end of the countdown")
        self.assertEqual(proc.exit_code(), 0, proc.log())
        self.assertNotIn("powered off", proc.log())
        self.assertEqual(self.s.logind.power_off_calls(), [[True]])
        self.observe("distinct countdown lines captured", len(lines))
        self.assertGreaterEqual(len(lines), 6, "the countdown line hardly changed")
        self.assertEqual(self.s.recording.names(since), ["Hangup"])

    def test_refused_power_off_is_told_and_ends_with_status_1(self):
        self.s.logind.refuse_power_off("Access denied", "org.freedesktop.DBus.Error.AccessDenied")
        proc = self.s.start()
        window = self.s.window()
        self.tick_auto_shutdown(window)
        # Off line: the click hangs nothing up, but the countdown still begins.
        self.s.x.click(window, *STATUS_LINE)
        wait_until(lambda: not proc.running(), timeout=60, what="the end of the countdown")
        self.assertEqual(self.s.logind.power_off_calls(), [[True]])
        self.assertEqual(proc.exit_code(), 1, proc.log())
        told = [line for line in proc.log().splitlines() if "powered off" in line]
        self.assertEqual(told, ["quorvane: the computer was not powered off: logind: Access denied "
                                "(org.freedesktop.DBus.Error.AccessDenied)"], proc.log())

    def test_cancel_ends_the_program_without_power_off(self):
        def press_escape(window):
            self.s.x.move(window, 144, 40)
            self.s.x.key("Escape")

        cases = [("Esc key", press_escape),
                 ("click on Cancel", lambda window: self.s.x.click(window, *CANCEL))]
        for number, (name, cancel) in enumerate(cases):
            with self.subTest(name):
                if number:
                    self.new_session()
                proc = self.s.start()
                window = self.s.window()
                self.tick_auto_shutdown(window)
                # Off line: the click hangs nothing up, but the countdown still begins.
                self.s.x.click(window, *STATUS_LINE)
                wait_until(lambda: self.overlay_shown(window), what="the shutdown overlay")
                self.assertTrue(proc.running())

                cancel(window)

                self.assert_exits(proc, 0)
                self.assertEqual(self.s.logind.power_off_calls(), [])
                self.assertEqual(self.s.nm.deactivate_calls(), [])


if __name__ == "__main__":
    unittest.main()
