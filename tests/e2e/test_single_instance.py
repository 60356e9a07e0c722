"""One copy at a time: a second copy quits while the first shows its plain caption."""

import unittest

from harness import CLOCK_CAPTION, E2ETestCase
from procs import wait_until


class SingleInstance(E2ETestCase):
    def test_second_copy_quits_while_the_first_shows_the_plain_caption(self):
        first = self.s.start()
        window = self.s.window()
        self.s.caption_matches(window, r"^Quorvane v1\.0$")
        since = self.s.recording.mark()

        second = self.s.start()

        self.assert_exits(second, 0, timeout=20)
        self.assertTrue(first.running())
        self.assertEqual(self.s.x.windows_of_class("TForm1"), [window])
        self.assertEqual(self.s.x.caption(window), "Quorvane v1.0")
        # The second copy played nothing (and the first had nothing to play).
        self.assertEqual(self.s.recording.names(since, clicks=True), [])

    def test_second_copy_runs_on_while_the_first_caption_carries_the_clock(self):
        first, window, call = self.start_online()
        self.s.caption_matches(window, CLOCK_CAPTION.pattern)
        since = self.s.recording.mark()

        second = self.s.start()

        # It shows a window of its own, finds the same call already up and announces it.
        other = self.s.window(others=[window])
        self.s.recording.wait_for(["Dial", "Online"], since)
        self.s.caption_matches(other, CLOCK_CAPTION.pattern)
        self.assertTrue(second.running())
        self.assertTrue(first.running())
        self.assertRegex(self.s.x.caption(window), CLOCK_CAPTION)
        self.assertEqual(sorted(self.s.x.windows_of_class("TForm1")), sorted([window, other]))
        self.assertEqual(self.s.nm.deactivate_calls(), [])


if __name__ == "__main__":
    unittest.main()
