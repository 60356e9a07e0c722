#!/usr/bin/python3
"""Prints the side-by-side table from what run.sh measured in WORK, with the ratios to the
best peer and each target marked as met or missed.

    report.py WORK TX_BYTES_PER_S RX_BYTES_PER_S
"""
import json
import os
import re
import statistics
import sys

TICK = {"quorvane": "70/100/1000 ms", "wmnet": "70 ms", "xosview": "100 ms", "gkrellm": "100 ms",
        "quorvane-seeking": "1500 ms", "quorvane-sound": "70/100/1000 ms", "pulseaudio": "—",
        "quorvane-pipewire": "70/100/1000 ms", "pipewire": "—"}
LABEL = {"quorvane": "Quorvane, on line (no sound server)", "wmnet": "wmnet -d 70000",
         "xosview": "xosview, net meter", "gkrellm": "gkrellm, ppp0 only",
         "quorvane-seeking": "Quorvane, seeking",
         "quorvane-sound": "Quorvane, on line, clicks played to PulseAudio",
         "pulseaudio": "PulseAudio server playing those clicks",
         "quorvane-pipewire": "Quorvane, on line, clicks played to PipeWire",
         "pipewire": "PipeWire (pipewire + pipewire-pulse + wireplumber) playing those clicks"}
ORDER = ("quorvane", "wmnet", "xosview", "gkrellm", "quorvane-seeking", "quorvane-sound", "pulseaudio",
         "quorvane-pipewire", "pipewire")
# The sound rows: the program playing its clicks, and the server that plays them.
SOUND_PAIRS = (("PulseAudio", "quorvane-sound", "pulseaudio"), ("PipeWire", "quorvane-pipewire", "pipewire"))
# When each Xlib peer's window first shows what it draws: its first paint, except wmnet's,
# whose window stays one flat colour until its first chart update, so its map counts.
XLIB_PEER_FIRST_FRAME = {"wmnet": "map_ms", "xosview": "paint_ms"}


def key_values(path):
    """Lines of 'name key=value key=value ...' as {name: {key: value}} (the last line wins),
    or lists of them with many=True."""
    rows = {}
    if os.path.exists(path):
        for line in open(path):
            parts = line.split()
            if parts:
                values = dict(p.split("=", 1) for p in parts[1:] if "=" in p)
                rows.setdefault(parts[0], []).append(values)
    return rows


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(value, digits=2):
    if value is None:
        return "—"
    if isinstance(value, float) and value >= 1000:
        return f"{value:,.0f}"
    return f"{value:.{digits}f}"


def main():
    work, tx, rx = sys.argv[1], sys.argv[2], sys.argv[3]
    rounds = json.load(open(os.path.join(work, "rounds.json")))
    names = [n for n in ORDER if n in rounds[0]]
    peers = [n for n in names if n in ("wmnet", "xosview", "gkrellm")]

    row = {}
    for n in names:
        row[n] = {m: median([r[n][m] for r in rounds]) for m in
                  ("cpu_percent", "sched_cpu_percent", "wakeups_per_s", "rss_kb", "pss_kb")}
    for n, runs in key_values(os.path.join(work, "startup.tsv")).items():
        row.setdefault(n, {})["map_ms"] = median([float(r["map_ms"]) for r in runs if float(r["map_ms"]) >= 0])
        row[n]["paint_ms"] = median([float(r["paint_ms"]) for r in runs if float(r["paint_ms"]) >= 0])
    for n, runs in key_values(os.path.join(work, "alone.tsv")).items():
        row.setdefault(n, {})["pss_alone_mb"] = int(runs[-1]["Pss:"]) / 1024
        row[n]["rss_alone_mb"] = int(runs[-1]["Rss:"]) / 1024
    for n, runs in key_values(os.path.join(work, "callgrind.tsv")).items():
        r = runs[-1]
        instructions, seconds, calls = int(r["instructions"]), float(r["seconds"]), int(r["calls"])
        row.setdefault(n, {})["instr_per_70ms"] = instructions / (seconds / 0.070)
        if n == "quorvane" and calls:
            row[n]["instr_per_timer1"] = instructions / calls
            row[n]["timer1_calls"] = calls

    def best(metric):
        values = [row[p].get(metric) for p in peers if row[p].get(metric) is not None]
        return min(values) if values else None

    def ratio(n, metric):
        b = best(metric)
        v = row[n].get(metric)
        return f"{v / b:.2f}×" if v is not None and b else "—"

    print(f"Traffic on ppp0: {tx} B/s out, {rx} B/s in. Medians of {len(rounds)} rounds of "
          f"{rounds[0][names[0]]['seconds']:.0f} s; CPU is the sum over all threads.")
    print()
    header = ["program", "tick", "CPU % of a core (utime+stime)", "CPU % (scheduler run time)", "wakeups/s",
              "user-space instructions per 70 ms", "PSS alone, MB", "RSS alone, MB", "map, ms", "first paint, ms"]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    def print_row(n):
        r = row[n]
        cells = [LABEL[n], TICK[n], fmt(r.get("cpu_percent")), fmt(r.get("sched_cpu_percent"), 3),
                 fmt(r.get("wakeups_per_s"), 1), fmt(r.get("instr_per_70ms"), 0), fmt(r.get("pss_alone_mb"), 1),
                 fmt(r.get("rss_alone_mb"), 1), fmt(r.get("map_ms"), 1), fmt(r.get("paint_ms"), 1)]
        print("| " + " | ".join(cells) + " |")

    for n in [n for n in names if n == "quorvane" or n in peers]:
        print_row(n)
    if "quorvane" in row and peers:
        q = "quorvane"
        print("| Quorvane ÷ best peer | | " + " | ".join(ratio(q, m) for m in (
            "cpu_percent", "sched_cpu_percent", "wakeups_per_s", "instr_per_70ms", "pss_alone_mb", "rss_alone_mb",
            "map_ms", "paint_ms")) + " |")
    for n in [n for n in names if n != "quorvane" and n not in peers]:
        print_row(n)
    print()
    if row.get("quorvane", {}).get("instr_per_timer1"):
        q = row["quorvane"]
        print(f"Quorvane under callgrind: {q['timer1_calls']} beacon ticks, "
              f"{q['instr_per_timer1']:,.0f} instructions per Timer1 tick (everything the process ran, divided "
              f"by the ticks).")

    # Targets.
    q, s, w = row.get("quorvane", {}), row.get("quorvane-seeking", {}), row.get("wmnet", {})
    checks = []

    def check(what, ok, detail):
        checks.append(f"  [{'met' if ok else 'MISSED'}] {what}: {detail}")

    # CPU is judged by the scheduler's run time, which is exact; utime+stime counts whole
    # clock ticks (10 ms), too coarse for a quarter of a percent over a minute.
    if q.get("sched_cpu_percent") is not None:
        check("CPU <= 0.25 % of a core (scheduler run time)", q["sched_cpu_percent"] <= 0.25,
              f"{q['sched_cpu_percent']:.3f} % (utime+stime {q.get('cpu_percent', 0):.2f} %)")
        if w.get("sched_cpu_percent"):
            x = q["sched_cpu_percent"] / w["sched_cpu_percent"]
            check("CPU <= 0.9 x wmnet (scheduler run time)", x <= 0.9, f"{x:.2f} x")
    instr = q.get("instr_per_timer1") or q.get("instr_per_70ms")
    if instr:
        check("instructions per 70 ms tick < 10,000", instr < 10000, f"{instr:,.0f}")
        if w.get("instr_per_70ms"):
            x = instr / w["instr_per_70ms"]
            check("instructions < half of wmnet's", x < 0.5, f"{x:.2f} x")
    if q.get("wakeups_per_s") is not None:
        check("wakeups <= 24/s on line", q["wakeups_per_s"] <= 24, f"{q['wakeups_per_s']:.1f}/s")
    if s.get("wakeups_per_s") is not None:
        check("wakeups <= 1/s while seeking", s["wakeups_per_s"] <= 1, f"{s['wakeups_per_s']:.2f}/s")
    if q.get("pss_alone_mb") is not None:
        check("PSS alone < 7 MB", q["pss_alone_mb"] < 7, f"{q['pss_alone_mb']:.1f} MB")
    if q.get("paint_ms") is not None:
        check("first paint < 40 ms", q["paint_ms"] < 40, f"{q['paint_ms']:.1f} ms")
        frames = {p: row[p].get(m) for p, m in XLIB_PEER_FIRST_FRAME.items() if row.get(p, {}).get(m)}
        if frames:
            fastest = min(frames, key=frames.get)
            x = q["paint_ms"] / frames[fastest]
            check("first paint <= 2.5 x the fastest Xlib peer's", x <= 2.5,
                  f"{x:.2f} x ({q['paint_ms']:.1f} ms; {fastest} {frames[fastest]:.1f} ms, "
                  + ", ".join(f"{p} {v:.1f} ms" for p, v in frames.items() if p != fastest) + ")")
    for server, program, server_row in SOUND_PAIRS:
        p, srv = row.get(program, {}), row.get(server_row, {})
        if p.get("wakeups_per_s") is not None:
            check(f"clicks to {server}: Quorvane wakeups <= 20/s", p["wakeups_per_s"] <= 20,
                  f"{p['wakeups_per_s']:.1f}/s")
        if srv.get("wakeups_per_s") is not None:
            check(f"clicks to {server}: the server's wakeups <= 40/s", srv["wakeups_per_s"] <= 40,
                  f"{srv['wakeups_per_s']:.1f}/s")
        if p.get("sched_cpu_percent") is not None and srv.get("sched_cpu_percent") is not None:
            both = p["sched_cpu_percent"] + srv["sched_cpu_percent"]
            check(f"clicks to {server}: Quorvane + server CPU <= 0.6 % of a core (scheduler run time)", both <= 0.6,
                  f"{both:.3f} % ({p['sched_cpu_percent']:.3f} + {srv['sched_cpu_percent']:.3f})")
    soak = os.path.join(work, "soak.txt")
    if os.path.exists(soak):
        m = re.search(r"RSS after 1 hour (\d+) kB, after ([\d.]+) days (\d+) kB: ([-+\d.]+) %", open(soak).read())
        if m:
            check(f"no RSS growth over {m.group(2)} virtual days", abs(float(m.group(4))) <= 1.0,
                  f"{m.group(1)} kB -> {m.group(3)} kB ({m.group(4)} %)")
    print("Targets:")
    print("\n".join(checks))


if __name__ == "__main__":
    main()
