#!/usr/bin/python3
"""Reads a callgrind output file: the total instructions it counted, and how often the
functions whose names match a pattern were called.

    callgrind_summary.py FILE [PATTERN]
    prints: instructions=N calls=M
"""
import re
import sys


def summarize(path, pattern):
    names = {}  # compressed function id -> name (files and objects have ids of their own)
    total = None
    calls = 0
    callee = None
    want = re.compile(pattern) if pattern else None
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                total = int(line.split()[1])
            elif line.startswith(("fn=", "cfn=")):
                key, _, rest = line.partition("=")
                match = re.match(r"\((\d+)\)(?: (.*))?", rest.strip())
                name = rest.strip()
                if match:
                    if match.group(2) is not None:
                        names[match.group(1)] = match.group(2)
                    name = names.get(match.group(1), "")
                if key == "cfn":
                    callee = name
            elif line.startswith("calls=") and want and callee is not None and want.search(callee):
                calls += int(line[6:].split()[0])
    return total, calls


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    total, calls = summarize(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
    if total is None:
        sys.exit(f"callgrind_summary: no totals in {sys.argv[1]}")
    print(f"instructions={total} calls={calls}")


if __name__ == "__main__":
    main()
