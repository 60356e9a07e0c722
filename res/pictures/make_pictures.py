#!/usr/bin/env python3
"""Writes every picture of the window as XPM (and the desktop icons as PNG)."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import draw_beacon  # noqa: E402
from pixel_canvas import png_bytes, xpm_text  # noqa: E402


def pictures():
    result = {}
    for number in range(1, 10):
        result[f"beacon_{number}"] = draw_beacon.frame(number)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    args = parser.parse_args()
    for name, canvas in pictures().items():
        with open(os.path.join(args.out, name + ".xpm"), "w") as f:
            f.write(xpm_text(canvas, name))


if __name__ == "__main__":
    main()
