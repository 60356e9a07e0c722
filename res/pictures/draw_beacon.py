"""The nine frames of the rotating beacon: a common dome and base, and a red beam at nine angles."""

from pixel_canvas import Canvas, ellipse, rim

# Columns 10-21, rows 10-22. Left-right symmetric, so that mirrored frames keep the same dome.
DOME = [
    "....mmmm....",
    "..mmrrrrmm..",
    ".mrwyrrywrm.",
    ".mrwyrrywrm.",
    "mmmmmmmmmmmm",
    "mmrwyrrywrmm",
    "mmrwyrrywrmm",
    "mmrwyrrywrmm",
    "mmmmmmmmmmmm",
    "mmrwyrrywrmm",
    "mmrwyrrywrmm",
    "mmrwyrrywrmm",
    "mmmmmmmmmmmm",
]

# Columns 7-24, rows 23-29: dotted rim, black band, silver plate, foot. Symmetric too.
BASE = [
    "..kdkdkdkkdkdkdk..",
    ".kkkkkkkkkkkkkkkk.",
    ".kswwsssssssswwsk.",
    ".kswsssssssssswsk.",
    ".kddddddddddddddk.",
    "kddddddddddddddddk",
    "kkkkkkkkkkkkkkkkkk",
]

DOME_LEFT, DOME_TOP = 10, 10
BASE_LEFT, BASE_TOP = 7, 23


def dome_pixels(half=None):
    """The dome's pixels, or only its left or right six columns."""
    pixels = {}
    for dy, line in enumerate(DOME):
        for dx, code in enumerate(line):
            if code == "." or (half == "left" and dx >= 6) or (half == "right" and dx < 6):
                continue
            pixels[(DOME_LEFT + dx, DOME_TOP + dy)] = code
    return pixels


def draw_dome(canvas, half=None):
    for (x, y), code in dome_pixels(half).items():
        canvas.set(x, y, code)


def draw_base(canvas):
    canvas.stamp(BASE_LEFT, BASE_TOP, BASE)


def draw_beam(canvas, shape, specks, sparkle_phase=0):
    """A red beam whose outer rim is dotted with silver sparkles and whose inside has yellow specks."""
    canvas.paint(shape, "r")
    for x, y in rim(shape):
        if (x + y + sparkle_phase) % 2 == 0:
            canvas.set(x, y, "s")
    for x, y in specks:
        if (x, y) in shape:
            canvas.set(x, y, "y")


def light_dome_edge(canvas, column, inner_column):
    """The dome's outer column catches the beam: yellow on the edge, white just inside it."""
    for y in range(DOME_TOP + 3, DOME_TOP + 12):
        if canvas.get(column, y) == "m" and y not in (14, 18, 22):
            canvas.set(column, y, "y")
        if canvas.get(inner_column, y) in "rm" and y not in (14, 18, 22):
            canvas.set(inner_column, y, "w")


def narrow_bar():
    """A thin vertical beam seen edge-on at the far left (columns 2-5, rows 2-29)."""
    shape = {(x, y) for y in range(2, 30) for x in range(3, 5)}
    shape |= {(x, y) for y in range(6, 26) for x in (2, 5)}
    return shape


def frame(number):
    canvas = Canvas(32, 32)
    if number == 1:
        draw_dome(canvas)
    elif number == 2:
        return frame(6).mirrored()
    elif number == 3:
        draw_beam(canvas, ellipse(2, 2, 21, 29), [(7, 9), (10, 15), (6, 20), (13, 23), (9, 6)])
        draw_dome(canvas, "right")
    elif number == 4:
        draw_beam(canvas, ellipse(2, 2, 25, 29), [(8, 8), (19, 10), (6, 19), (20, 22), (11, 25)])
        canvas.stamp(11, 13, ["..y..", "..y..", "yywyy", "..y..", "..y.."])
    elif number == 5:
        draw_beam(canvas, ellipse(10, 2, 29, 29), [(23, 8), (21, 15), (25, 20), (18, 24), (22, 5)], 1)
        draw_dome(canvas, "left")
    elif number == 6:
        shape = {(31 - x, y) for x, y in narrow_bar()}
        draw_beam(canvas, shape, [(27, 9), (28, 16), (27, 22)])
        draw_dome(canvas)
    elif number == 7:
        glow = {(x, y) for x, y in ellipse(13, 5, 29, 27) if x >= 21}
        draw_beam(canvas, glow, [(25, 10), (24, 19), (27, 15)])
        draw_dome(canvas)
        light_dome_edge(canvas, 21, 20)
    elif number == 8:
        draw_beam(canvas, ellipse(15, 1, 29, 24), [(19, 5), (25, 8), (26, 17), (17, 3)])
        draw_dome(canvas)
    elif number == 9:
        draw_beam(canvas, ellipse(2, 4, 25, 27), [(5, 12), (7, 20), (24, 14), (13, 6), (20, 7)])
        draw_dome(canvas)
        light_dome_edge(canvas, 10, 11)
    draw_base(canvas)
    return canvas
