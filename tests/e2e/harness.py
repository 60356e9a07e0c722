"""The end-to-end harness: the installed program in a world of its own.

A Session gives one test a fresh temporary root (HOME, a 0700 XDG_RUNTIME_DIR, a working
directory holding the cue files), a private X server, a private system bus with mock
NetworkManager and logind, and a private sound server whose output is recorded. The
program under test is the installed binary, run unmodified from the working directory.
"""

import os
import re
import shutil
import tempfile
import unittest

from dbus_peers import LogindMock, NetworkManagerMock, PrivateBus
from procs import ProcessGroup, base_environment, wait_until
from sound import SoundServer, write_cues
from xserver import XServer

TITLE = "Quorvane v1.0"
CLOCK_CAPTION = re.compile(r"^Quorvane v1\.0 - (\d\d:\d\d:\d\d)$")
WM_CLASS = "TForm1"

# Client-area points of the window's elements.
STATUS_LINE = (144, 108)
LEFT_ARROW = (24, 108)
CHECKBOX1 = (48, 100)
CHECKBOX2 = (48, 116)
EDIT1 = (185, 98)
CANCEL = (236, 108)
# Rectangles (x, y, width, height).
BEACON = (128, 0, 32, 32)
TX_LIGHT = (24, 32, 48, 48)
RX_LIGHT = (216, 32, 48, 48)
LABEL3 = (50, 96, 189, 24)
LABEL6 = (40, 64, 249, 24)
CYAN, BLACK = (0, 255, 255), (0, 0, 0)


def shows_overlay(image):
    """Whether a capture shows the black countdown overlay rather than the grey window.

    The shape covers all but the last row; the texts and the Cancel button take about a
    tenth of it.
    """
    return image is not None and image.count(BLACK, 0, 0, 289, 137) > 0.75 * 289 * 137


def installed_binary():
    prefix = os.environ.get("QUORVANE_E2E_PREFIX")
    if not prefix:
        raise unittest.SkipTest("QUORVANE_E2E_PREFIX is not set: run these tests through CTest")
    path = os.path.join(prefix, "bin", "quorvane")
    if not os.access(path, os.X_OK):
        raise AssertionError("no installed program at " + path)
    return path


class Session:
    def __init__(self, window_manager=False, nm_mock=True):
        self.root = tempfile.mkdtemp(prefix="quorvane-e2e-")
        for sub in ("home", "runtime", "work"):
            os.makedirs(os.path.join(self.root, sub), mode=0o700)
        self.workdir = os.path.join(self.root, "work")
        self.group = ProcessGroup(self.root)
        self.cleanups = []
        self.started = 0
        env = base_environment(self.root)
        try:
            self.x = XServer(self.group, env)
            if window_manager:
                self.x.start_window_manager()
            self.bus = PrivateBus(self.group, self.x.env)
            # A test with a real NetworkManager starts that on the bus instead.
            self.nm = NetworkManagerMock(self.bus) if nm_mock else None
            self.logind = LogindMock(self.bus)
            self.sound = SoundServer(self.group, self.bus.env)
        except BaseException:
            self.close(keep=True)
            raise
        self.env = self.sound.env
        self.recording = self.sound.recording
        write_cues(self.workdir)

    def start(self, *args, prefix=()):
        """Starts the installed program in the working directory."""
        self.started += 1
        return self.group.start("quorvane-%d" % self.started,
                                list(prefix) + [installed_binary()] + list(args), self.env, cwd=self.workdir)

    def window(self, others=(), timeout=30):
        """Waits for a main window that is not one of others, and returns it."""
        return wait_until(lambda: next((w for w in self.x.windows_of_class(WM_CLASS) if w not in others), None),
                          timeout=timeout, what="a %s window" % WM_CLASS)

    def caption_matches(self, window, pattern):
        return wait_until(lambda: re.match(pattern, self.x.caption(window) or ""),
                          what="a caption matching %r" % pattern, describe=lambda: self.x.caption(window))

    def pointer_away(self):
        """Moves the pointer off the window, so no hint and no raised panel cover a capture."""
        self.x.move_to_screen(5, self.x.SCREEN[1] - 5)

    def capture(self, window):
        return wait_until(lambda: self.x.capture(window), what="a capture of the window")

    def close(self, keep=False):
        self.group.stop_all()
        for cleanup in reversed(self.cleanups):
            cleanup()
        if not keep:
            shutil.rmtree(self.root, ignore_errors=True)

    def logs(self):
        return self.group.logs()


class ModemCall:
    """A gsm call on a modem, driven state by state as NetworkManager reports it."""

    def __init__(self, nm, device=None, ip_interface="ppp0", conn_id="Mobile ISP"):
        self.nm = nm
        self.device = device or nm.add_modem()
        self.ip_interface = ip_interface
        self.profile = nm.add_profile(conn_id, "gsm")
        self.active = None

    def appear(self):
        self.active = self.nm.activate(self.profile, self.device)
        return self.active

    def to_online(self, recording, since):
        """Runs the call up to ACTIVATED as NetworkManager does with saved secrets, each
        step once its cue was heard: ModemManager dials in CONFIG, pppd authenticates in
        IP_CONFIG."""
        for state in ("prepare", "config", "ip_config"):
            self.nm.set_device_state(self.device, state)
        recording.wait_for(["Dial", "Auth"], since)
        self.nm.set_ip_interface(self.device, self.ip_interface)
        for state in ("ip_check", "secondaries"):
            self.nm.set_device_state(self.device, state)
        recording.wait_for(["Dial", "Auth", "AuthOk"], since)
        self.nm.set_device_state(self.device, "activated")
        self.nm.set_active_state(self.active, "activated")
        recording.wait_for(["Dial", "Auth", "AuthOk", "Online"], since)

    def drop(self):
        """The far end hangs up: DEACTIVATING, then the connection is gone."""
        self.nm.set_active_state(self.active, "deactivating")
        self.nm.set_device_state(self.device, "deactivating")
        self.nm.remove_active(self.device, self.active)


class E2ETestCase(unittest.TestCase):
    window_manager = False
    nm_mock = True

    def setUp(self):
        self.sessions = []
        self.addCleanup(self._close_sessions)
        self.new_session()

    def new_session(self):
        """A fresh world, for a case that ends the program; the earlier ones stay until the end."""
        self.s = Session(window_manager=self.window_manager, nm_mock=self.nm_mock)
        self.sessions.append(self.s)
        return self.s

    def observe(self, what, value):
        """Reports what a test saw, for the verbose log."""
        print("\n    observed %s: %s" % (what, value), flush=True)

    def _failed(self):
        result = getattr(self._outcome, "result", None)
        if result is None:
            return False
        for test, _ in list(result.failures) + list(result.errors):
            if test is self or getattr(test, "test_case", None) is self:
                return True
        return False

    def _close_sessions(self):
        failed = self._failed()
        for session in self.sessions:
            if failed:
                print("\n===== logs of the failed test %s (kept in %s) =====\n%s" % (self.id(), session.root,
                                                                                     session.logs()))
            session.close(keep=failed)

    def start_online(self, *args, prefix=(), ip_interface="ppp0"):
        """The program started, a modem call found and on line; returns (process, window, call)."""
        proc = self.s.start(*args, prefix=prefix)
        window = self.s.window()
        self.s.caption_matches(window, "^Quorvane v1\\.0$")
        call = ModemCall(self.s.nm, ip_interface=ip_interface)
        since = self.s.recording.mark()
        call.appear()
        call.to_online(self.s.recording, since)
        return proc, window, call

    def assert_exits(self, proc, code=0, timeout=30):
        wait_until(lambda: not proc.running(), timeout=timeout, what="the program to end")
        self.assertEqual(proc.exit_code(), code, proc.log())

    def watch_activity(self, window, enough, timeout=30):
        """Captures the window until enough(seen) holds: distinct beacon frames, lit captures."""
        seen = {"beacon": set(), "tx": 0, "rx": 0, "captures": 0}

        def look():
            image = self.s.capture(window)
            seen["captures"] += 1
            seen["beacon"].add(image.region(*BEACON))
            seen["tx"] += image.count(CYAN, *TX_LIGHT) > 100
            seen["rx"] += image.count(CYAN, *RX_LIGHT) > 100
            return enough(seen)

        wait_until(look, timeout=timeout, what="the activity display",
                   describe=lambda: "%d beacon frames, TX lit %d, RX lit %d in %d captures" % (
                       len(seen["beacon"]), seen["tx"], seen["rx"], seen["captures"]))
        return seen
