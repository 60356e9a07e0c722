#!/usr/bin/env python3
"""Writes every picture of the main window as XPM, and the desktop icons as PNG.

The .xpm files and the icons are committed; run this again after changing a drawing:
    python3 res/pictures/make_pictures.py
With --preview DIR it also writes enlarged PNGs of every picture and of the whole window.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the source folder free of caches

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import draw_beacon  # noqa: E402
import draw_buttons  # noqa: E402
import draw_car  # noqa: E402
import draw_computer  # noqa: E402
import draw_icon  # noqa: E402
from pixel_canvas import png_bytes, xpm_text  # noqa: E402
from preview import write_previews  # noqa: E402

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128)


def pictures():
    result = {f"beacon_{n}": draw_beacon.frame(n) for n in range(1, 10)}
    result["car"] = draw_car.car()
    result["computer_rx"] = draw_computer.receive_computer(lit=False)
    result["computer_rx_lit"] = draw_computer.receive_computer(lit=True)
    result["computer_tx"] = draw_computer.transmit_computer(lit=False)
    result["computer_tx_lit"] = draw_computer.transmit_computer(lit=True)
    # Named by the button they are; the left button's arrow points right, and the other way round.
    for button, pointing in (("left_settings_button", "right"), ("right_settings_button", "left")):
        result[button] = draw_buttons.settings_button(pointing, "normal")
        result[f"{button}_hover"] = draw_buttons.settings_button(pointing, "hover")
        result[f"{button}_pressed"] = draw_buttons.settings_button(pointing, "pressed")
    result["cancel_glyph"] = draw_buttons.cancel_glyph()
    result["cancel_glyph_normal"] = draw_buttons.cancel_glyph_normal()
    result["icon"] = draw_icon.icon()
    return result


def area_average(canvas, size):
    """Resamples to size x size by averaging the covered area of every source pixel."""
    scale = canvas.width / size

    def pixel(ox, oy):
        total = [0.0] * 4
        for sy in range(canvas.height):
            wy = max(0.0, min((oy + 1) * scale, sy + 1) - max(oy * scale, sy))
            if wy == 0:
                continue
            for sx in range(canvas.width):
                wx = max(0.0, min((ox + 1) * scale, sx + 1) - max(ox * scale, sx))
                if wx == 0:
                    continue
                r, g, b, a = canvas.rgba(sx, sy)
                w = wx * wy * a
                total = [total[0] + r * w, total[1] + g * w, total[2] + b * w, total[3] + w]
        coverage = total[3]
        if coverage == 0:
            return (0, 0, 0, 0)
        return tuple(round(c / coverage) for c in total[:3]) + (round(coverage / (scale * scale)),)

    return pixel


def icon_png(size):
    """Integer enlargements are exact copies of pixels; 16 px has its own drawing; others are averaged."""
    if size == 16:
        small = draw_icon.small_icon()
        return png_bytes(16, 16, small.rgba)
    canvas = draw_icon.icon()
    if size % canvas.width == 0:
        factor = size // canvas.width
        return png_bytes(size, size, lambda x, y: canvas.rgba(x // factor, y // factor))
    return png_bytes(size, size, area_average(canvas, size))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=here, help="where the .xpm files and icons/ go")
    parser.add_argument("--preview", metavar="DIR", help="also write enlarged previews here")
    args = parser.parse_args()
    drawn = pictures()
    for name, canvas in drawn.items():
        with open(os.path.join(args.out, name + ".xpm"), "w") as f:
            f.write(xpm_text(canvas, name))
    for size in ICON_SIZES:
        folder = os.path.join(args.out, "icons", "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "quorvane.png"), "wb") as f:
            f.write(icon_png(size))
    if args.preview:
        write_previews(drawn, args.preview)


if __name__ == "__main__":
    main()
