#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

framework/ and platform/ are the bottom, monitor/ builds on them, ui/ on monitor/, app/ on
top. Every include names its header by its path from the repository root, so the first
folder of the path is the layer it belongs to.

Usage: check_layers.py ROOT
"""
import pathlib
import re
import sys

RANK = {"framework": 0, "platform": 0, "monitor": 1, "ui": 2, "app": 3}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def violations(root):
    found = []
    for layer, rank in RANK.items():
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".in") or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for header in INCLUDE.findall(text):
                top = header.split("/", 1)[0]
                if RANK.get(top, -1) > rank:
                    found.append(f"{path.relative_to(root)} includes {header} ({top}/ is above {layer}/)")
    return found


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    if not any((root / layer).is_dir() for layer in RANK):
        print(f"{root}: no layer folder found", file=sys.stderr)
        return 2
    found = violations(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
