"""The window icon: two small computers joined by a yellow cable."""

from pixel_canvas import Canvas


# The heartbeat on the small screen, 7 x 5.
TRACE = [
    "..l....",
    "..ll...",
    "ll.l.ll",
    "...l.l.",
    "....l..",
]


def draw_small_computer(canvas, left, top):
    """A 15 x 15 desktop computer: a monitor with a heartbeat on its screen, on a flat system unit."""
    x, y = left, top
    canvas.fill_rect(x + 2, y + 1, x + 12, y + 9, "s")
    canvas.frame_rect(x + 1, y, x + 13, y + 10, "k")
    canvas.hline(x + 2, x + 11, y + 1, "w")
    canvas.vline(x + 2, y + 1, y + 9, "w")
    canvas.vline(x + 12, y + 1, y + 9, "d")
    canvas.hline(x + 3, x + 12, y + 9, "d")
    canvas.fill_rect(x + 4, y + 3, x + 10, y + 7, "k")
    canvas.stamp(x + 4, y + 3, TRACE)
    canvas.fill_rect(x + 1, y + 11, x + 13, y + 13, "s")
    canvas.frame_rect(x, y + 10, x + 14, y + 14, "k")
    canvas.hline(x + 1, x + 13, y + 11, "w")
    canvas.hline(x + 1, x + 13, y + 13, "d")
    canvas.hline(x + 2, x + 3, y + 12, "l")
    canvas.hline(x + 8, x + 12, y + 12, "k")


def icon():
    canvas = Canvas(32, 32)
    draw_small_computer(canvas, 1, 1)
    draw_small_computer(canvas, 16, 16)
    # The cable leaves the first system unit downwards and runs across into the side of the second.
    canvas.vline(5, 16, 28, "y")
    canvas.hline(6, 15, 28, "y")
    return canvas


# The same scene drawn again for 16 x 16, where the large icon halved would lose its outlines.
SMALL_COMPUTER = [
    "kkkkkkkk.",
    "kwklkkdk.",
    "kwlklldk.",
    "kwkkkkdk.",
    "kwssssdk.",
    "kkkkkkkkk",
    "kslsskkdk",
    "kkkkkkkkk",
]


def small_icon():
    canvas = Canvas(16, 16)
    canvas.stamp(0, 0, SMALL_COMPUTER)
    canvas.stamp(7, 8, SMALL_COMPUTER)
    canvas.vline(2, 8, 14, "y")
    canvas.hline(3, 6, 14, "y")
    return canvas
