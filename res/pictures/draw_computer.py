"""The transmit and receive computers: a monitor with a heartbeat trace on a flat system unit."""

from pixel_canvas import Canvas

SCREEN = (11, 9, 36, 26)  # left, top, right, bottom: 26 x 18 pixels
TRACE_BASE_ROW = 18
# The heartbeat: flat, a small wave, a spike 8 px up and 6 px down, a second wave, flat again.
TRACE = [(11, 18), (18, 18), (19, 17), (20, 17), (21, 18), (22, 19), (23, 10), (25, 24), (26, 18),
         (28, 18), (29, 16), (30, 16), (31, 18), (36, 18)]


def line(canvas, x0, y0, x1, y1, code):
    """A one-pixel line that steps at most one pixel at a time in each direction."""
    steps = max(abs(x1 - x0), abs(y1 - y0))
    for i in range(steps + 1):
        t = i / steps if steps else 0
        canvas.set(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), code)


def draw_monitor(canvas):
    canvas.fill_rect(7, 5, 40, 28, "s")
    canvas.hline(7, 40, 4, "k")
    canvas.hline(7, 40, 29, "k")
    canvas.vline(6, 5, 28, "k")
    canvas.vline(41, 5, 28, "k")
    canvas.hline(7, 40, 5, "w")
    canvas.vline(7, 5, 27, "w")
    canvas.hline(8, 40, 28, "d")
    canvas.vline(40, 6, 28, "d")
    # The screen sits in a recess: shadowed above and to the left, lit below and to the right.
    left, top, right, bottom = SCREEN
    canvas.hline(left - 1, right + 1, top - 1, "d")
    canvas.vline(left - 1, top - 1, bottom + 1, "d")
    canvas.hline(left, right + 1, bottom + 1, "w")
    canvas.vline(right + 1, top, bottom + 1, "w")


def draw_screen(canvas, lit):
    left, top, right, bottom = SCREEN
    canvas.fill_rect(left, top, right, bottom, "c" if lit else "k")
    if not lit:
        canvas.paint([(left, top), (left + 1, top)], "n")
        canvas.paint([(right - 1, bottom), (right, bottom)], "n")
    for (x0, y0), (x1, y1) in zip(TRACE, TRACE[1:]):
        line(canvas, x0, y0, x1, y1, "l")
    # A dark green afterglow under the trace keeps it readable on the cyan of the lit screen.
    background = "c" if lit else "k"
    for y in range(bottom - 1, top - 1, -1):
        for x in range(left, right + 1):
            if canvas.get(x, y) == "l" and canvas.get(x, y + 1) == background:
                canvas.set(x, y + 1, "g")


def draw_system_unit(canvas):
    canvas.fill_rect(3, 31, 44, 45, "s")
    canvas.hline(3, 44, 30, "k")
    canvas.hline(3, 44, 46, "k")
    canvas.vline(2, 31, 45, "k")
    canvas.vline(45, 31, 45, "k")
    canvas.hline(3, 44, 31, "w")
    canvas.vline(3, 31, 44, "w")
    canvas.hline(4, 44, 45, "d")
    canvas.vline(44, 32, 45, "d")
    # The drive: a grey recess with the black slot under it.
    canvas.fill_rect(25, 36, 40, 37, "d")
    canvas.hline(25, 40, 38, "k")
    canvas.hline(25, 40, 39, "w")
    # The lamp.
    canvas.hline(7, 10, 37, "l")
    canvas.hline(7, 10, 38, "g")
    # The shadow the computer casts on the desk.
    canvas.hline(4, 46, 47, "k")


def draw_cable(canvas):
    canvas.set(42, 12, "k")
    canvas.set(43, 13, "k")
    canvas.vline(44, 14, 29, "k")


def receive_computer(lit):
    """Cable on the right, lamp at the left; the transmit computer is its mirror image."""
    canvas = Canvas(48, 48, "d")
    draw_monitor(canvas)
    draw_screen(canvas, lit)
    draw_system_unit(canvas)
    draw_cable(canvas)
    return canvas


def transmit_computer(lit):
    return receive_computer(lit).mirrored()
