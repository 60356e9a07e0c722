"""A private X server (Xvfb), an optional window manager, and what the tests read and do there.

Window texts come from xprop, positions from xwininfo, pixels from xwd (which, unlike
ImageMagick's import, fails at once for a window that is gone instead of asking the user to
pick one), and pointer and keyboard input from xdotool through the XTEST extension, so the
program sees the same events a user's hand would give it.
"""

import os
import random
import re
import struct
import subprocess

from procs import wait_until


class Image:
    """An RGB capture of one window's client area."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, x, y, w, h):
        """The bytes of a rectangle, clipped to the image: equal regions look the same."""
        rows = []
        for row in range(max(0, y), min(self.height, y + h)):
            start = (row * self.width + max(0, x)) * 3
            end = (row * self.width + min(self.width, x + w)) * 3
            rows.append(self.data[start:end])
        return b"".join(rows)

    def count(self, rgb, x=0, y=0, w=None, h=None):
        """How many pixels of the rectangle have exactly this colour."""
        w = self.width if w is None else w
        h = self.height if h is None else h
        block = self.region(x, y, w, h)
        wanted = bytes(rgb)
        return sum(1 for i in range(0, len(block), 3) if block[i:i + 3] == wanted)


def parse_xwd(blob):
    """Reads a window dump as xwd writes it (ZPixmap, 24 or 32 bits a pixel, true colour)."""
    header = struct.unpack(">25I", blob[:100])
    header_size, _, pixmap_format, _, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    masks, ncolors = header[14:17], header[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unexpected window dump format")
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    pixels = blob[header_size + 12 * ncolors:]
    rgb = bytearray()
    for y in range(height):
        row = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
        for x in range(0, width * step, step):
            value = int.from_bytes(row[x:x + step], order)
            rgb += bytes(((value & m) >> s) & 0xFF for m, s in zip(masks, shifts))
    return Image(width, height, bytes(rgb))


class XServer:
    SCREEN = (1024, 768)

    def __init__(self, group, env):
        self.group = group
        self.proc, self.display = self._start_server(group, env)
        self.env = dict(env, DISPLAY=self.display)

    @staticmethod
    def _start_server(group, env):
        """Starts Xvfb on a free display number from a high, random range.

        -displayfd alone would take the lowest free number, which X servers of other test
        runs in other namespaces may take as well: they cannot see our lock file's process
        and replace our socket file under /tmp/.X11-unix, which a program in a network
        namespace of its own (no abstract socket) depends on.
        """
        rng = random.Random()
        for attempt in range(40):
            number = rng.randrange(100, 900)
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            read_fd, write_fd = os.pipe()
            proc = group.start("xvfb-%d" % attempt,
                               ["Xvfb", ":%d" % number, "-displayfd", str(write_fd), "-screen", "0",
                                "%dx%dx24" % XServer.SCREEN, "-nolisten", "tcp", "-noreset"],
                               env, pass_fds=(write_fd,))
            os.close(write_fd)
            # Xvfb writes the display number once it accepts clients, or exits.
            with os.fdopen(read_fd, "rb") as pipe:
                written = pipe.readline().strip()
            if written == str(number).encode() and proc.running():
                return proc, ":%d" % number
            proc.stop()
        raise RuntimeError("no free X display found")

    def start_window_manager(self):
        self.group.start("openbox", ["openbox", "--sm-disable"], self.env)
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(["xprop", "-root"], check=False),
                   what="openbox to manage the screen")

    def run(self, argv, check=True):
        result = subprocess.run(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                timeout=60)
        if check and result.returncode != 0:
            raise RuntimeError("%s failed with %d" % (" ".join(argv), result.returncode))
        return result.stdout.decode("utf-8", "replace")

    # --- finding windows and reading their texts -------------------------------------------

    def search(self, *criteria):
        out = self.run(["xdotool", "search"] + list(criteria), check=False)
        return [int(line) for line in out.split()]

    def properties(self, window):
        out = self.run(["xprop", "-id", str(window), "-notype", "WM_NAME", "_NET_WM_NAME", "WM_ICON_NAME",
                        "_NET_WM_ICON_NAME", "WM_CLASS", "_NET_WM_STATE"], check=False)
        props = {}
        for line in out.splitlines():
            name, sep, value = line.partition(" = ")
            if not sep:
                continue
            value = value.strip()
            if value.startswith('"'):
                props[name] = [s.replace('\\"', '"') for s in re.findall(r'"((?:[^"\\]|\\.)*)"', value)]
            else:
                props[name] = [v.strip() for v in value.split(",") if v.strip()]
        return props

    def windows_of_class(self, wm_class):
        """Top-level windows whose WM_CLASS class part is exactly wm_class."""
        found = []
        for window in self.search("--class", "^%s$" % re.escape(wm_class)):
            classes = self.properties(window).get("WM_CLASS", [])
            if len(classes) == 2 and classes[1] == wm_class and self.viewable(window):
                found.append(window)
        return found

    def caption(self, window):
        props = self.properties(window)
        return props.get("_NET_WM_NAME", props.get("WM_NAME", [None]))[0]

    def icon_name(self, window):
        props = self.properties(window)
        return props.get("_NET_WM_ICON_NAME", props.get("WM_ICON_NAME", [None]))[0]

    def window_info(self, window):
        out = self.run(["xwininfo", "-id", str(window)], check=False)
        info = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"), ("width", "Width"),
                           ("height", "Height")):
            match = re.search(r"^\s*%s:\s*(-?\d+)" % label, out, re.M)
            if match:
                info[key] = int(match.group(1))
        match = re.search(r"Map State:\s*(\w+)", out)
        info["map_state"] = match.group(1) if match else None
        match = re.search(r"Override Redirect State:\s*(\w+)", out)
        info["override_redirect"] = bool(match) and match.group(1) == "yes"
        return info

    def viewable(self, window):
        return self.window_info(window).get("map_state") == "IsViewable"

    def popup_windows(self):
        """Mapped override-redirect windows: the pop-up menus."""
        out = self.run(["xwininfo", "-root", "-children"], check=False)
        found = []
        for match in re.finditer(r"^\s+(0x[0-9a-f]+)", out, re.M):
            window = int(match.group(1), 16)
            info = self.window_info(window)
            if info.get("override_redirect") and info.get("map_state") == "IsViewable":
                found.append((window, info))
        return found

    # --- input ------------------------------------------------------------------------------

    def pointer(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"])
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def move_to_screen(self, x, y):
        # xdotool's own --sync waits forever when the pointer is already there.
        self.run(["xdotool", "mousemove", str(x), str(y)])
        wait_until(lambda: self.pointer() == (x, y), what="the pointer at %d,%d" % (x, y))

    def move(self, window, x, y):
        info = self.window_info(window)
        self.move_to_screen(info["x"] + x, info["y"] + y)

    def click(self, window, x, y, button=1):
        """Moves the pointer to (x, y) of the window's client area and clicks there."""
        self.move(window, x, y)
        self.run(["xdotool", "click", str(button)])

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "60"] + list(keys))

    def type_text(self, text):
        self.run(["xdotool", "type", "--delay", "80", text])

    # --- pixels -----------------------------------------------------------------------------

    def capture(self, window):
        """The window's client area, or None when it is gone (xwd then fails at once)."""
        try:
            result = subprocess.run(["xwd", "-silent", "-id", str(window)], env=self.env, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, timeout=30)
        except subprocess.TimeoutExpired:
            return None
        if result.returncode != 0 or len(result.stdout) < 100:
            return None
        return parse_xwd(result.stdout)
