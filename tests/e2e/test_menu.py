"""The pop-up menu under a real window manager: Top Most, About and Exit."""

import re
import unittest

from harness import CLOCK_CAPTION, E2ETestCase
from procs import wait_until

ABOVE = "_NET_WM_STATE_ABOVE"


class Menu(E2ETestCase):
    window_manager = True

    def open_menu(self, window):
        """Right-clicks the window's background and returns the menu's (window, geometry)."""
        x = self.s.x
        # The window manager keeps override-redirect windows of its own.
        before = {w for w, _ in x.popup_windows()}
        x.click(window, 100, 20, button=3)
        return wait_until(lambda: next((p for p in x.popup_windows() if p[0] not in before), None),
                          what="the pop-up menu")

    def above(self, window):
        return ABOVE in self.s.x.properties(window).get("_NET_WM_STATE", [])

    def stacking(self):
        out = self.s.x.run(["xprop", "-root", "-notype", "_NET_CLIENT_LIST_STACKING"])
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def raise_other(self, other):
        """Activates another window, as a user's click on it would."""
        self.s.x.run(["xdotool", "windowactivate", str(other)], check=False)

    def test_top_most_switches_off_and_on(self):
        self.s.start()
        window = self.s.window()
        wait_until(lambda: self.above(window), what="always on top at start")
        # An ordinary window that asks to come to the front; it overlaps our window's right
        # end and leaves the point of the right-clicks free.
        self.s.group.start("xlogo", ["xlogo", "-geometry", "300x200+640+0"], self.s.x.env)
        other = wait_until(lambda: next(iter(self.s.x.windows_of_class("XLogo")), None), what="the xlogo window")
        self.raise_other(other)
        wait_until(lambda: self.stacking().index(window) > self.stacking().index(other),
                   what="our window above the activated one", describe=self.stacking)

        for wanted in (False, True):
            menu, info = self.open_menu(window)
            # "Top Most" is the first item, at the menu's top-left corner.
            self.s.x.move_to_screen(info["x"] + 30, info["y"] + 8)
            self.s.x.run(["xdotool", "click", "1"])
            wait_until(lambda: self.above(window) == wanted, what="_NET_WM_STATE_ABOVE %s" % wanted,
                       describe=lambda: self.s.x.properties(window).get("_NET_WM_STATE"))
            self.raise_other(other)
            if wanted:
                wait_until(lambda: self.stacking().index(window) > self.stacking().index(other),
                           what="our window back above the other", describe=self.stacking)
            else:
                wait_until(lambda: self.stacking().index(window) < self.stacking().index(other),
                           what="the other window above ours", describe=self.stacking)

    def test_about_box_leaves_the_monitor_running(self):
        proc, window, call = self.start_online()
        self.open_menu(window)
        self.s.x.key("a")

        def about_box():
            for box in self.s.x.search("--name", r"^Quorvane v1\.0$"):
                classes = self.s.x.properties(box).get("WM_CLASS", [])
                if box != window and classes and classes[-1] != "TForm1" and self.s.x.viewable(box):
                    return box, classes

        box, classes = wait_until(about_box, what="the About box")
        self.observe("About box class", classes)
        # The clock goes on in the main window's caption while the box is open.
        start = self.s.x.caption(window)
        self.assertRegex(start, CLOCK_CAPTION)
        wait_until(lambda: self.s.x.caption(window) != start, what="the clock to advance under the About box")
        self.assertTrue(self.s.x.viewable(box))
        self.s.x.key("Return")
        wait_until(lambda: not about_box(), what="the About box to close")
        self.assertTrue(proc.running())

    def test_exit_ends_the_program_and_leaves_the_call_up(self):
        proc, window, call = self.start_online()
        self.open_menu(window)
        self.s.x.key("x")
        self.assert_exits(proc, 0)
        self.assertEqual(self.s.nm.deactivate_calls(), [])
        self.assertIn(call.active, self.s.nm.active_connections())


if __name__ == "__main__":
    unittest.main()
