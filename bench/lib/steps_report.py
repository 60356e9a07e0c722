#!/usr/bin/python3
"""Prints the table of steps.sh from what it measured in WORK: one row per revision, in the
order given, medians over the rounds that measured it, "—" where nothing was measured.

    steps_report.py WORK

WORK holds manifest.tsv (index, short sha, subject), setup.txt, round-R-I.json (one round of
proc_sample.py with "online" and "seeking" entries), callgrind-I.tsv (seconds=,
instructions=, calls= as callgrind_summary.py prints them) and start-I.tsv (instructions= to
the first paint, then one line of the start-up probe per timed start).
"""
import glob
import json
import os
import statistics
import sys

SUBJECT_WIDTH = 60


def key_values(text):
    return dict(p.split("=", 1) for p in text.split() if "=" in p)


def median(values):
    return statistics.median(values) if values else None


def fmt(value, digits):
    if value is None:
        return "—"
    if digits == 0:
        return f"{value:,.0f}"
    return f"{value:.{digits}f}"


def label(short, subject):
    if len(subject) > SUBJECT_WIDTH:
        subject = subject[:SUBJECT_WIDTH - 1].rstrip() + "…"
    return f"{short} {subject}".replace("|", "\\|")


def rounds_of(work, index):
    rounds = []
    for path in glob.glob(os.path.join(work, f"round-*-{index}.json")):
        try:
            with open(path) as f:
                rounds.extend(json.load(f))
        except (OSError, ValueError):
            pass  # a round cut short leaves no usable file
    return rounds


def metric(rounds, program, name):
    return median([r[program][name] for r in rounds if program in r])


def per_tick(work, index):
    path = os.path.join(work, f"callgrind-{index}.tsv")
    if not os.path.exists(path):
        return None, None
    values = key_values(open(path).read())
    if not values.get("instructions") or not int(values.get("calls", 0)):
        return None, None
    return int(values["instructions"]) / int(values["calls"]), int(values["calls"])


def startup_cells(work, index):
    """Instructions from exec to the end of the first paint, and the median first paint of
    the timed starts (start-I.tsv: one instructions= line, then the probe's lines)."""
    path = os.path.join(work, f"start-{index}.tsv")
    instructions, paints = None, []
    if os.path.exists(path):
        for line in open(path):
            values = key_values(line)
            if "instructions" in values and values["instructions"]:
                instructions = int(values["instructions"])
            if "paint_ms" in values and float(values["paint_ms"]) >= 0:
                paints.append(float(values["paint_ms"]))
    return [fmt(instructions, 0), fmt(median(paints), 1)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    work = sys.argv[1]
    setup = key_values(open(os.path.join(work, "setup.txt")).read()) if os.path.exists(
        os.path.join(work, "setup.txt")) else {}
    revisions = [line.rstrip("\n").split("\t", 2) for line in open(os.path.join(work, "manifest.tsv")) if line.strip()]

    if setup:
        print(f"Traffic on ppp0: {setup['tx']} B/s out, {setup['rx']} B/s in. Medians of {setup['rounds']} rounds "
              f"of {setup['seconds']} s per revision, taken in turn; instructions over {setup['cg_seconds']} s "
              f"under callgrind, divided by the Timer1 ticks it counted. CPU is the sum over all threads.")
        print()
    header = ["revision", "wake-ups/s on line", "CPU % (scheduler)", "CPU % (utime+stime)",
              "instructions per tick", "wake-ups/s seeking", "instructions to first paint", "first paint, ms"]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    notes = []
    for index, short, subject in revisions:
        rounds = rounds_of(work, index)
        instructions, ticks = per_tick(work, index)
        online = [r for r in rounds if "online" in r]
        cells = [label(short, subject), fmt(metric(rounds, "online", "wakeups_per_s"), 1),
                 fmt(metric(rounds, "online", "sched_cpu_percent"), 3),
                 fmt(metric(rounds, "online", "cpu_percent"), 2), fmt(instructions, 0),
                 fmt(metric(rounds, "seeking", "wakeups_per_s"), 2)] + startup_cells(work, index)
        print("| " + " | ".join(cells) + " |")
        wanted = int(setup.get("rounds", 0))
        if rounds and len(online) < wanted:
            notes.append(f"{short}: on line in {len(online)} of {wanted} rounds.")
        if ticks is not None:
            notes.append(f"{short}: {ticks} ticks under callgrind.")
    if notes:
        print()
        print(" ".join(notes))


if __name__ == "__main__":
    main()
