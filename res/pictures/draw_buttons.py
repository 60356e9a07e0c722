"""The settings buttons (a navy double arrow, plain, raised and pressed) and the Cancel glyph."""

from pixel_canvas import Canvas, rim

ARROW_TOP, ARROW_BOTTOM = 9, 22
FRAME_FIRST, FRAME_LAST = 3, 28


def triangle(left):
    """A triangle pointing right with its upright edge at `left`, 7 px deep at its middle rows."""
    pixels = set()
    for y in range(ARROW_TOP, ARROW_BOTTOM + 1):
        depth = min(y - ARROW_TOP, ARROW_BOTTOM - y) + 1
        pixels |= {(x, y) for x in range(left, left + depth)}
    return pixels


def draw_triangle(canvas, left):
    shape = triangle(left)
    canvas.paint(shape, "n")
    for x, y in shape:
        upright_edge = x == left
        lower_slope = y > (ARROW_TOP + ARROW_BOTTOM) / 2 and (x + 1, y) not in shape
        if upright_edge or lower_slope:
            canvas.set(x, y, "d")


def arrow_right():
    """Two overlapping triangles like a fast-forward sign (columns 10-21, rows 9-22)."""
    canvas = Canvas(32, 32)
    draw_triangle(canvas, 10)
    draw_triangle(canvas, 15)
    return canvas


def draw_bevel(canvas, light, dark):
    """A square bevel two pixels wide; the corners are mitred like a push button's."""
    first, last = FRAME_FIRST, FRAME_LAST
    for i in range(2):
        for j in range(first + i, last - i + 1):
            canvas.set(j, first + i, light)  # top
            canvas.set(first + i, j, light)  # left
        for j in range(first + i + 1, last - i + 1):
            canvas.set(j, last - i, dark)  # bottom
            canvas.set(last - i, j, dark)  # right


def settings_button(pointing, look):
    """look is "normal", "hover" (raised frame) or "pressed" (sunken frame); the frame is never mirrored."""
    canvas = arrow_right()
    if pointing == "left":
        canvas = canvas.mirrored()
    if look == "hover":
        draw_bevel(canvas, "w", "k")
    elif look == "pressed":
        draw_bevel(canvas, "k", "w")
    return canvas


CROSS_TOP, CROSS_BOTTOM = 3, 14


def stroke_rows(falling):
    """Each row of one stroke as (y, first column, last column): 4 px across, 12 rows high."""
    rows = []
    for y in range(CROSS_TOP, CROSS_BOTTOM + 1):
        first = y - 2 if falling else 16 - y
        rows.append((y, first, first + 3))
    return rows


def draw_stroke(cell, falling):
    """A dark red stroke lit bright red on its upper or left side, casting grey down or right."""
    for y, first, last in stroke_rows(falling):
        cell.hline(first, last, y, "m")
        if falling:
            cell.set(last, y, "r")  # the upper side of a falling stroke
            if cell.get(first, y + 1) == "o":
                cell.set(first, y + 1, "d")
        elif cell.get(first - 1, y) == "o":
            cell.set(first, y, "r")  # the left side of a rising stroke, where it is not over the other
            if cell.get(last + 1, y) == "o":
                cell.set(last + 1, y, "d")
    y, first, last = stroke_rows(falling)[0]
    cell.hline(first, last, y, "r")
    y, first, last = stroke_rows(falling)[-1]
    for x in range(first, last + 1):
        if cell.get(x, y + 1) == "o":
            cell.set(x, y + 1, "d")


def cross_pixels():
    return {(x, y) for falling in (True, False) for y, first, last in stroke_rows(falling)
            for x in range(first, last + 1)}


def cancel_cell(disabled):
    cell = Canvas(18, 18, "o")
    if disabled:
        # The usual disabled look: the outline in grey over a white copy one pixel down and right.
        outline = rim(cross_pixels())
        cell.paint({(x + 1, y + 1) for x, y in outline} - cross_pixels(), "w")
        cell.paint(outline, "d")
        return cell
    draw_stroke(cell, True)
    draw_stroke(cell, False)
    return cell


def cancel_glyph():
    """The normal cell and the disabled cell side by side on olive, which counts as transparent."""
    glyph = Canvas(36, 18, "o")
    glyph.overlay(cancel_cell(False))
    glyph.overlay(cancel_cell(True), 18, 0)
    return glyph


def cancel_glyph_normal():
    return cancel_cell(False).replaced("o", ".")
