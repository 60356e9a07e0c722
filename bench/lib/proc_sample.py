#!/usr/bin/python3
"""Samples programs from /proc over rounds of fixed length and writes what it saw as JSON.

    proc_sample.py --seconds 60 --rounds 3 --out rounds.json NAME=PID[+PID...] [NAME=PID ...]

For each round and program: CPU as utime+stime of all threads (/proc/PID/stat, clock
ticks) and as the scheduler's exact run time (/proc/PID/task/*/schedstat), wakeups as
voluntary plus involuntary context switches of every thread (/proc/PID/task/*/status; also
split into the two, and per thread name, since a thread that waits and is woken counts
voluntary switches while one preempted by another task counts involuntary ones), and at the end of the round RSS and PSS from /proc/PID/smaps_rollup. A NAME given several
ids joined by "+" (a server made of several processes) gets the sums over them. The sampler
reads only at the start and the end of a round, so it adds nothing to what it measures.
"""
import argparse
import json
import os
import sys
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def read(path):
    with open(path) as f:
        return f.read()


def snapshot(pids):
    total = {"cpu_ticks": 0, "run_ns": 0, "switches": 0, "voluntary": 0, "threads": {}}
    for pid in pids.split("+"):
        for key, value in snapshot_one(pid).items():
            if key == "threads":
                for name, (vol, invol) in value.items():
                    old = total["threads"].get(name, (0, 0))
                    total["threads"][name] = (old[0] + vol, old[1] + invol)
            else:
                total[key] += value
    total["time"] = time.monotonic()
    return total


def snapshot_one(pid):
    stat = read(f"/proc/{pid}/stat")
    fields = stat[stat.rindex(")") + 2:].split()
    # Fields 14 and 15 of the line (utime, stime) sum all threads of the process.
    cpu_ticks = int(fields[11]) + int(fields[12])
    run_ns = switches = voluntary = 0
    threads = {}  # "process/thread" name: (voluntary, involuntary)
    process = read(f"/proc/{pid}/comm").strip()
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            run_ns += int(read(f"/proc/{pid}/task/{tid}/schedstat").split()[0])
            vol = invol = 0
            name = ""
            for line in read(f"/proc/{pid}/task/{tid}/status").splitlines():
                if line.startswith("Name:"):
                    name = line.split(None, 1)[1] if len(line.split(None, 1)) > 1 else ""
                elif line.startswith("voluntary_ctxt_switches"):
                    vol = int(line.split()[1])
                elif line.startswith("nonvoluntary_ctxt_switches"):
                    invol = int(line.split()[1])
        except FileNotFoundError:
            continue  # a thread that ended in between
        switches += vol + invol
        voluntary += vol
        key = f"{process}/{name}"
        old = threads.get(key, (0, 0))
        threads[key] = (old[0] + vol, old[1] + invol)
    return {"cpu_ticks": cpu_ticks, "run_ns": run_ns, "switches": switches, "voluntary": voluntary,
            "threads": threads}


def memory(pids):
    values = {}
    for pid in pids.split("+"):
        for line in read(f"/proc/{pid}/smaps_rollup").splitlines():
            parts = line.split()
            if len(parts) >= 2 and parts[0] in ("Rss:", "Pss:"):
                key = parts[0][:-1].lower() + "_kb"
                values[key] = values.get(key, 0) + int(parts[1])
    return values


def one_round(programs, seconds):
    start = {name: snapshot(pid) for name, pid in programs.items()}
    time.sleep(seconds)
    result = {}
    for name, pid in programs.items():
        end = snapshot(pid)
        elapsed = end["time"] - start[name]["time"]
        result[name] = {
            "seconds": elapsed,
            "cpu_percent": 100.0 * (end["cpu_ticks"] - start[name]["cpu_ticks"]) / CLOCK_TICKS / elapsed,
            "sched_cpu_percent": 100.0 * (end["run_ns"] - start[name]["run_ns"]) / 1e9 / elapsed,
            "wakeups_per_s": (end["switches"] - start[name]["switches"]) / elapsed,
            "voluntary_per_s": (end["voluntary"] - start[name]["voluntary"]) / elapsed,
            "involuntary_per_s": (end["switches"] - end["voluntary"]
                                  - start[name]["switches"] + start[name]["voluntary"]) / elapsed,
            # Threads that came or went during the round count what they did while seen.
            "threads_per_s": {
                thread: [(vol - start[name]["threads"].get(thread, (0, 0))[0]) / elapsed,
                         (invol - start[name]["threads"].get(thread, (0, 0))[1]) / elapsed]
                for thread, (vol, invol) in end["threads"].items()},
            **memory(pid),
        }
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--out", required=True)
    parser.add_argument("programs", nargs="+", help="NAME=PID")
    args = parser.parse_args()
    programs = dict(p.split("=", 1) for p in args.programs)
    rounds = []
    for i in range(args.rounds):
        for name, pids in programs.items():
            for pid in pids.split("+"):
                if not os.path.exists(f"/proc/{pid}"):
                    sys.exit(f"proc_sample: {name} (pid {pid}) is no longer running")
        rounds.append(one_round(programs, args.seconds))
        print(f"  round {i + 1}/{args.rounds} done", file=sys.stderr)
    with open(args.out, "w") as f:
        json.dump(rounds, f, indent=1)


if __name__ == "__main__":
    main()
