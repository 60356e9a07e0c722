#!/usr/bin/env bash
# The cost of the traffic clicks alone: Quorvane on line on the bench's ppp0 link (both
# counters move at every 70 ms tick, so every tick clicks), its clicks played to a private
# sound server with a null sink, and that server measured with it. One row per server kind.
#
#   sudo bench/clicks.sh [--server pulseaudio|pipewire|both] [--seconds 30] [--rounds 3]
#                        [--build DIR]
#
# Wake-ups are voluntary plus involuntary context switches of every thread per second (also
# shown apart, per click at one click per 70 ms tick, and per thread), CPU the scheduler's
# run time (as run.sh measures them). For PipeWire the server is pipewire,
# pipewire-pulse and wireplumber together. DIR is a release build of the program (default:
# build-bench in the repository, where run.sh builds it; it is not rebuilt here).
set -euo pipefail

BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$BENCH_DIR")
BUILD=${QUORVANE_BENCH_BUILD:-$ROOT/build-bench}
SERVERS=both SECONDS_PER_ROUND=30 ROUNDS=3
while [ $# -gt 0 ]; do
  case $1 in
    --server) SERVERS=$2; shift ;;
    --seconds) SECONDS_PER_ROUND=$2; shift ;;
    --rounds) ROUNDS=$2; shift ;;
    --build) BUILD=$2; shift ;;
    *) echo "clicks.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ "$SERVERS" = both ] && SERVERS="pulseaudio pipewire"
[ "$(id -u)" -eq 0 ] || { echo "clicks.sh: needs root for the network namespaces" >&2; exit 1; }
BUILD=$(cd "$BUILD" && pwd)  # the programs start from the cue folder
QUORVANE=$BUILD/app/quorvane
SOUNDS=$BUILD/res/sounds
[ -x "$QUORVANE" ] && [ -d "$SOUNDS" ] || { echo "clicks.sh: no program or cues in $BUILD" >&2; exit 1; }

WORK=$(mktemp -d /tmp/quorvane-clicks.XXXXXX)
NS=qvclicks-line-$$
FAR=qvclicks-far-$$
# shellcheck source=bench/lib/env.sh
. "$BENCH_DIR/lib/env.sh"
trap bench_cleanup EXIT
trap 'exit 130' INT TERM
echo "work directory: $WORK"

# A private PipeWire with its pulse server and a null sink, its pulse socket reachable where
# bench_env points the program (PULSE_SERVER=unix:$WORK/pulse/native). Sets SERVER_PIDS.
clicks_pipewire() {
  local dir=$WORK/pipewire
  mkdir -p "$dir/home" "$dir/runtime" "$WORK/pulse"
  chmod 700 "$dir/runtime"
  local env=(env HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus")
  bench_bg "$NS" "$dir/bus.log" "${env[@]}" dbus-daemon --session --nofork --address="unix:path=$dir/bus"
  for _ in $(seq 100); do [ -S "$dir/bus" ] && break; sleep 0.05; done
  bench_bg "$NS" "$dir/pipewire.log" "${env[@]}" pipewire
  SERVER_PIDS=("pipewire=${BENCH_PIDS[-1]}")
  bench_bg "$NS" "$dir/wireplumber.log" "${env[@]}" wireplumber
  SERVER_PIDS+=("wireplumber=${BENCH_PIDS[-1]}")
  bench_bg "$NS" "$dir/pipewire-pulse.log" "${env[@]}" pipewire-pulse
  SERVER_PIDS+=("pipewire-pulse=${BENCH_PIDS[-1]}")
  for _ in $(seq 100); do [ -S "$dir/runtime/pulse/native" ] && break; sleep 0.05; done
  ln -sf "$dir/runtime/pulse/native" "$WORK/pulse/native"
  local pactl=(env PULSE_SERVER="unix:$WORK/pulse/native" pactl)
  for _ in $(seq 100); do "${pactl[@]}" info >/dev/null 2>&1 && break; sleep 0.05; done
  "${pactl[@]}" load-module module-null-sink sink_name=bench >/dev/null
  for _ in $(seq 100); do
    "${pactl[@]}" set-default-sink bench 2>/dev/null && [ "$("${pactl[@]}" get-default-sink)" = bench ] && return 0
    sleep 0.05
  done
  echo "the private PipeWire did not take its null sink (see $dir)" >&2
  return 1
}

bench_link_and_buses
KEEP=${#BENCH_PIDS[@]}  # the link and the buses stay for every server
for server in $SERVERS; do
  echo "== $server: Quorvane on line clicking, $ROUNDS rounds of $SECONDS_PER_ROUND s"
  rm -rf "$WORK/pulse"
  case $server in
    pulseaudio) bench_pulse; SERVER_PIDS=("pulseaudio=$PULSE_PID") ;;
    pipewire) clicks_pipewire ;;
    *) echo "clicks.sh: unknown server $server" >&2; exit 2 ;;
  esac
  bench_xvfb "clicks-$server"
  bench_start quorvane-sound "$XDISPLAY" "$BUS_ONLINE" "quorvane-$server"
  echo "   $(bench_wait_online "$XDISPLAY" 20)"
  sleep 5
  /usr/bin/python3 "$BENCH_DIR/lib/proc_sample.py" --seconds "$SECONDS_PER_ROUND" --rounds "$ROUNDS" \
    --out "$WORK/clicks-$server.json" "quorvane=$PROGRAM_PID" "${SERVER_PIDS[@]}"
  /usr/bin/python3 - "$WORK/clicks-$server.json" "$server" <<'PY'
import json, statistics, sys
rounds, server = json.load(open(sys.argv[1])), sys.argv[2]
# Every busy 70 ms tick plays one click.
CLICKS_PER_S = 1000 / 70
def median(name, key):
    return statistics.median(r[name][key] for r in rounds)
names = list(rounds[0])
servers = [n for n in names if n != "quorvane"]
def total(key):
    return statistics.median(sum(r[n][key] for n in servers) for r in rounds)
def row(label, wake, vol, invol, cpu):
    print(f"   {label:24} {wake:10.1f} {vol:9.1f} {invol:9.1f} {wake / CLICKS_PER_S:9.2f} {cpu:14.3f}")
print(f"   {'':24} {'wake-ups/s':>10} {'volunt.':>9} {'involunt.':>9} {'per click':>9} {'CPU % (sched)':>14}")
for n in ["quorvane"] + servers:
    row("Quorvane" if n == "quorvane" else n, median(n, 'wakeups_per_s'), median(n, 'voluntary_per_s'),
        median(n, 'involuntary_per_s'), median(n, 'sched_cpu_percent'))
row(server + " server total", total('wakeups_per_s'), total('voluntary_per_s'), total('involuntary_per_s'),
    total('sched_cpu_percent'))
both = statistics.median(sum(r[n]['sched_cpu_percent'] for n in names) for r in rounds)
print(f"   {'program + server':24} {'':10} {'':9} {'':9} {'':9} {both:14.3f}")
# Where the wake-ups are: each thread's voluntary/involuntary switches per second.
for n in names:
    threads = sorted(rounds[0][n].get("threads_per_s", {}))
    cells = []
    for t in threads:
        vol = statistics.median(r[n]["threads_per_s"].get(t, [0, 0])[0] for r in rounds)
        invol = statistics.median(r[n]["threads_per_s"].get(t, [0, 0])[1] for r in rounds)
        if vol + invol >= 0.05:
            cells.append(f"{t} {vol:.1f}+{invol:.1f}")
    print(f"     threads of {n} (voluntary+involuntary/s): " + ", ".join(cells))
PY
  # Everything this round started goes before the next server comes up.
  while [ "${#BENCH_PIDS[@]}" -gt "$KEEP" ]; do
    bench_stop "${BENCH_PIDS[-1]}"
    unset 'BENCH_PIDS[-1]'
  done
done
