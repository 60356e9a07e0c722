"""The program among the desktop's own peers on a private session bus: notifications to a
notification server (python-dbusmock's), and the tray item's menu and tooltip, read and
clicked by the test playing the tray host. Started with --notify, as the launcher does."""

import unittest

from harness import CHECKBOX2, LEFT_ARROW, STATUS_LINE, E2ETestCase
from procs import wait_until
from session_peers import SessionBus, TrayItem

ABOVE = "_NET_WM_STATE_ABOVE"


class Desktop(E2ETestCase):
    window_manager = True

    def setUp(self):
        super().setUp()
        self.session_bus = SessionBus(self.s.group, self.s.env)
        self.s.env = self.session_bus.env

    def test_drops_and_the_shutdown_countdown_are_notified_and_cancel_works(self):
        bus = self.session_bus
        bus.start_notification_server()
        proc, window, call = self.start_online("--notify")
        self.assertEqual(bus.notified(), [], "nothing to tell while on line")

        since = self.s.recording.mark()
        call.drop()
        wait_until(lambda: len(bus.notified()) == 1, what="the drop's notification", describe=bus.notified)
        self.assertEqual(bus.notified()[0][0], "Connection lost")
        # The drop's own Hangup cue may still be on its way to the recording: it must not be
        # taken for a cue of the next call.
        self.s.recording.wait_for(["Hangup"], since)

        # A hang-up from the window is the user's own doing: nothing is told.
        second = type(call)(self.s.nm, device=call.device)
        since = self.s.recording.mark()
        second.appear()
        second.to_online(self.s.recording, since)
        since = self.s.recording.mark()
        self.s.x.click(window, *STATUS_LINE)
        wait_until(lambda: second.active in self.s.nm.deactivate_calls(), what="the hang-up")
        self.s.recording.wait_for(["Hangup"], since)
        self.assertEqual(len(bus.notified()), 1)

        # The shutdown countdown is told, with a Cancel that ends the program without a power-off.
        self.s.x.click(window, *LEFT_ARROW)
        self.s.x.click(window, *CHECKBOX2)
        self.s.x.click(window, *LEFT_ARROW)
        self.s.x.click(window, *STATUS_LINE)
        wait_until(lambda: len(bus.notified()) == 2, what="the countdown's notification", describe=bus.notified)
        summary, _, actions = bus.notified()[1]
        self.assertEqual(summary, "The computer will power off")
        self.assertEqual(actions, ["cancel", "Cancel"])
        # The mock numbers its notifications from 1.
        bus.press(2, "cancel")
        self.assert_exits(proc, 0, timeout=8)
        self.assertEqual(self.s.logind.power_off_calls(), [])
        self.assertEqual(proc.log().strip(), "", "nothing printed")

    def test_a_refused_power_off_is_notified_with_its_reason(self):
        bus = self.session_bus
        bus.start_notification_server()
        self.s.logind.refuse_power_off("Access denied", "org.freedesktop.DBus.Error.AccessDenied")
        proc = self.s.start("--notify")
        window = self.s.window()
        self.s.x.click(window, *LEFT_ARROW)
        self.s.x.click(window, *CHECKBOX2)
        self.s.x.click(window, *LEFT_ARROW)
        self.s.x.click(window, *STATUS_LINE)
        wait_until(lambda: not proc.running(), timeout=60, what="the end of the countdown")
        self.assertEqual(proc.exit_code(), 1, proc.log())
        self.assertEqual([n[0] for n in bus.notified()],
                         ["The computer will power off", "The computer was not powered off"])
        self.assertEqual(bus.notified()[1][1], "logind: Access denied (org.freedesktop.DBus.Error.AccessDenied)")

    def test_without_a_notification_server_nothing_is_printed(self):
        proc, window, call = self.start_online("--notify")
        call.drop()
        wait_until(lambda: self.s.x.caption(window) == "Quorvane v1.0", what="the off-line caption")
        self.assertTrue(proc.running())
        self.assertEqual(proc.log().strip(), "")

    def test_tray_menu_and_tooltip_follow_the_window(self):
        bus = self.session_bus
        bus.start_watcher()
        # The loopback interface stands for the call's: its counters are there to be read.
        proc, window, call = self.start_online(ip_interface="lo")
        service = wait_until(bus.registered_item, what="the item's registration")
        tray = TrayItem(bus.connection, service)

        title, description = wait_until(lambda: tray.tooltip()[1].startswith("ON LINE") and tray.tooltip(),
                                        what="an on-line tooltip", describe=tray.tooltip)
        self.assertEqual(title, "Quorvane")
        lines = description.split("\n")
        self.assertRegex(lines[1], r"^\d\d:\d\d:\d\d$")
        self.assertRegex(lines[2], r"^Sent \d+(\.\d)? (bytes?|kB|MB), received \d+(\.\d)? (bytes?|kB|MB)$")
        self.observe("tooltip", description.replace("\n", " | "))

        items = tray.items()
        self.assertEqual(list(items), ["_Show", "_Hang up", "_Top Most", "-", "_About...", "E_xit"])
        self.assertTrue(items["_Hang up"][1]["enabled"])
        self.assertEqual(items["_Top Most"][1]["toggle-state"], 1)

        # Top Most from the tray: the window leaves the top, and the mark goes.
        tray.click("_Top Most")
        wait_until(lambda: ABOVE not in self.s.x.properties(window).get("_NET_WM_STATE", []),
                   what="always-on-top switched off")
        self.assertEqual(tray.items()["_Top Most"][1]["toggle-state"], 0)

        # Hang up from the tray is the click on the status line.
        since = self.s.recording.mark()
        tray.click("_Hang up")
        wait_until(lambda: self.s.nm.deactivate_calls() == [call.active], what="DeactivateConnection")
        self.s.recording.wait_for(["Hangup"], since)
        wait_until(lambda: not tray.items()["_Hang up"][1]["enabled"], what="Hang up greyed while off line")
        wait_until(lambda: tray.tooltip()[1].startswith("OFF LINE"), what="an off-line tooltip",
                   describe=tray.tooltip)
        self.assertEqual(len(tray.tooltip()[1].split("\n")), 2, "no byte counts while off line")

        tray.click("E_xit")
        self.assert_exits(proc, 0)


if __name__ == "__main__":
    unittest.main()
