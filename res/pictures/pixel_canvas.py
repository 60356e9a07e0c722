"""A small character grid for drawing 16-colour pictures and writing them as XPM or PNG.

Each pixel holds one palette code; the code '.' is the transparent colour None.
"""

import struct
import zlib

# The standard 16-colour palette, in the order the colours are listed in every file.
PALETTE = [
    (".", None),
    ("k", "#000000"),  # black
    ("m", "#800000"),  # maroon (dark red)
    ("g", "#008000"),  # dark green
    ("o", "#808000"),  # olive
    ("n", "#000080"),  # navy
    ("p", "#800080"),  # purple
    ("t", "#008080"),  # teal
    ("d", "#808080"),  # grey
    ("s", "#C0C0C0"),  # silver
    ("r", "#FF0000"),  # red
    ("l", "#00FF00"),  # lime (green)
    ("y", "#FFFF00"),  # yellow
    ("b", "#0000FF"),  # blue
    ("f", "#FF00FF"),  # fuchsia
    ("c", "#00FFFF"),  # cyan (aqua)
    ("w", "#FFFFFF"),  # white
]
COLOURS = dict(PALETTE)
CLEAR = "."


class Canvas:
    def __init__(self, width, height, fill=CLEAR):
        self.width = width
        self.height = height
        self.rows = [[fill] * width for _ in range(height)]

    @classmethod
    def from_art(cls, art):
        """Builds a canvas from a list of equally long strings of palette codes."""
        canvas = cls(len(art[0]), len(art))
        for y, line in enumerate(art):
            assert len(line) == canvas.width, (y, line)
            for x, code in enumerate(line):
                canvas.set(x, y, code)
        return canvas

    def copy(self):
        other = Canvas(self.width, self.height)
        other.rows = [row[:] for row in self.rows]
        return other

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def get(self, x, y):
        return self.rows[y][x] if self.inside(x, y) else CLEAR

    def set(self, x, y, code):
        assert code in COLOURS, code
        if self.inside(x, y):
            self.rows[y][x] = code

    def hline(self, x0, x1, y, code):
        for x in range(x0, x1 + 1):
            self.set(x, y, code)

    def vline(self, x, y0, y1, code):
        for y in range(y0, y1 + 1):
            self.set(x, y, code)

    def fill_rect(self, x0, y0, x1, y1, code):
        for y in range(y0, y1 + 1):
            self.hline(x0, x1, y, code)

    def frame_rect(self, x0, y0, x1, y1, code):
        self.hline(x0, x1, y0, code)
        self.hline(x0, x1, y1, code)
        self.vline(x0, y0, y1, code)
        self.vline(x1, y0, y1, code)

    def paint(self, pixels, code):
        for x, y in pixels:
            self.set(x, y, code)

    def stamp(self, x0, y0, art, skip=CLEAR):
        """Copies ASCII art onto the canvas; the code `skip` leaves the canvas unchanged."""
        for dy, line in enumerate(art):
            for dx, code in enumerate(line):
                if code != skip:
                    self.set(x0 + dx, y0 + dy, code)

    def overlay(self, other, x0=0, y0=0):
        """Draws another canvas over this one; its transparent pixels leave this one showing."""
        for y in range(other.height):
            for x in range(other.width):
                if other.rows[y][x] != CLEAR:
                    self.set(x0 + x, y0 + y, other.rows[y][x])

    def mirrored(self):
        other = self.copy()
        other.rows = [row[::-1] for row in self.rows]
        return other

    def replaced(self, old, new):
        other = self.copy()
        other.rows = [[new if code == old else code for code in row] for row in self.rows]
        return other

    def crop(self, x0, y0, width, height):
        other = Canvas(width, height)
        other.rows = [row[x0:x0 + width] for row in self.rows[y0:y0 + height]]
        return other

    def codes(self):
        return {code for row in self.rows for code in row}

    def rgba(self, x, y):
        colour = COLOURS[self.rows[y][x]]
        if colour is None:
            return (0, 0, 0, 0)
        return (int(colour[1:3], 16), int(colour[3:5], 16), int(colour[5:7], 16), 255)


def ellipse(x0, y0, x1, y1):
    """The pixels of the filled ellipse that fits the box from (x0, y0) to (x1, y1)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    rx, ry = (x1 - x0 + 1) / 2, (y1 - y0 + 1) / 2
    pixels = set()
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                pixels.add((x, y))
    return pixels


def rim(pixels):
    """The pixels of a shape that touch a pixel outside it (4-neighbourhood)."""
    return {(x, y) for x, y in pixels
            if any(n not in pixels for n in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)))}


def xpm_text(canvas, name):
    """The picture as a C array that both a compiler and an XPM reader accept."""
    used = [(code, colour) for code, colour in PALETTE if code in canvas.codes()]
    lines = ["/* XPM */", f"static const char* const {name}_xpm[] = {{",
             f'"{canvas.width} {canvas.height} {len(used)} 1",']
    lines += [f'"{code} c {colour or "None"}",' for code, colour in used]
    lines += [f'"{"".join(row)}",' for row in canvas.rows]
    lines[-1] = lines[-1].rstrip(",")
    lines.append("};")
    return "\n".join(lines) + "\n"


def png_bytes(width, height, pixel):
    """A truecolour PNG with alpha; pixel(x, y) gives (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))
