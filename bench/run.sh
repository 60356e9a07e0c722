#!/usr/bin/env bash
# Measures Quorvane side by side with the monitors a user would pick instead, on a
# namespace link named ppp0 carrying about 10 KB/s each way, and prints one table.
#
#   sudo bench/run.sh [--seconds 60] [--rounds 3] [--callgrind-seconds 30] [--startup-runs 9]
#                     [--quick] [--no-build] [--no-callgrind] [--no-soak] [--no-ticks] [--no-sound]
#
# Quorvane runs on a private system bus whose mock NetworkManager holds a modem call on
# ppp0 ACTIVATED, so the beacon turns and the real sysfs counters of ppp0 are read, with no
# sound server; a second copy plays its clicks to a private PulseAudio server and a third to
# a private PipeWire's pulse server (each server is measured too), and a fourth, on an empty
# mock, is measured while seeking. The peers
# (wmnet -d 70000, xosview with its net meter alone, gkrellm with the ppp0 monitor alone)
# read the same interface. Every program has its own Xvfb. Start-ups are timed first, while
# the machine is quiet. Needs root (network namespaces), Xvfb, xdotool, valgrind, dbus-daemon
# and python3-dbusmock; a peer that is not installed is left out and said so.
set -euo pipefail

BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$BENCH_DIR")
BUILD=${QUORVANE_BENCH_BUILD:-$ROOT/build-bench}
SECONDS_PER_ROUND=60 ROUNDS=3 CG_SECONDS=30 STARTUP_RUNS=9
DO_BUILD=1 DO_CALLGRIND=1 DO_SOAK=1 DO_TICKS=1 DO_SOUND=1 SOAK_DAYS=30
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) SECONDS_PER_ROUND=$2; shift ;;
    --rounds) ROUNDS=$2; shift ;;
    --callgrind-seconds) CG_SECONDS=$2; shift ;;
    --startup-runs) STARTUP_RUNS=$2; shift ;;
    --quick) SECONDS_PER_ROUND=10 CG_SECONDS=10 STARTUP_RUNS=3 SOAK_DAYS=2 ;;
    --no-build) DO_BUILD=0 ;;
    --no-callgrind) DO_CALLGRIND=0 ;;
    --no-soak) DO_SOAK=0 ;;
    --no-ticks) DO_TICKS=0 ;;
    --no-sound) DO_SOUND=0 ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ "$(id -u)" -eq 0 ] || { echo "run.sh: needs root for the network namespaces" >&2; exit 1; }

WORK=$(mktemp -d /tmp/quorvane-bench.XXXXXX)
NS=qvbench-line-$$
FAR=qvbench-far-$$
# shellcheck source=bench/lib/env.sh
. "$BENCH_DIR/lib/env.sh"
trap bench_cleanup EXIT
trap 'exit 130' INT TERM
echo "work directory: $WORK"

if [ "$DO_BUILD" = 1 ]; then
  echo "== building the release binary in $BUILD"
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=ON >"$WORK/cmake.log"
  cmake --build "$BUILD" -j "$(nproc)" --target quorvane quorvane_sounds quorvane_bench_startup \
    quorvane_bench_ticks quorvane_bench_soak >"$WORK/build.log"
fi
QUORVANE=$BUILD/app/quorvane
SOUNDS=$BUILD/res/sounds
PROBE=$BUILD/bench/quorvane_bench_startup

PEERS=()
for peer in wmnet xosview gkrellm; do
  if command -v "$peer" >/dev/null; then PEERS+=("$peer"); else echo "peer $peer is not installed: left out"; fi
done
ALL=(quorvane "${PEERS[@]}")

bench_link_and_buses

# --- start-up, each program alone on a fresh X server, before anything else runs --------
# One run first that is not counted (it brings the libraries and fonts into the page cache).
echo "== start-up: $STARTUP_RUNS runs each, exec to map and to first paint"
: >"$WORK/startup.tsv"
for name in "${ALL[@]}"; do
  bench_xvfb "start-$name"
  xvfb_pid=${BENCH_PIDS[-1]}
  for ((i = -1; i < STARTUP_RUNS; i++)); do
    out=$(cd "$SOUNDS" && bench_prepare_home "$name" &&
      ip netns exec "$NS" $(bench_env "$name" "$XDISPLAY" "$BUS_ONLINE") "$PROBE" --kill -- \
      $(bench_command "$name") 2>>"$WORK/startup-$name.log")
    [ "$i" -ge 0 ] && echo "$name $out" >>"$WORK/startup.tsv"
    sleep 0.5
  done
  bench_stop "$xvfb_pid"
done

# --- CPU, wakeups and memory, all programs at once, each on its own X server -----------
# Besides the main row (no sound server, as on a machine without one), a second copy on
# line plays its clicks to a private PulseAudio server, which is measured as well.
EXTRA=(quorvane-seeking)
if [ "$DO_SOUND" = 1 ] && command -v pulseaudio >/dev/null && bench_pulse; then
  EXTRA+=(quorvane-sound)
else
  echo "no PulseAudio row (pulseaudio missing or --no-sound)"
fi
if [ "$DO_SOUND" = 1 ] && command -v pipewire-pulse >/dev/null && command -v wireplumber >/dev/null &&
  bench_pipewire; then
  EXTRA+=(quorvane-pipewire)
else
  echo "no PipeWire row (pipewire, pipewire-pulse or wireplumber missing, or --no-sound)"
fi
echo "== side by side: $ROUNDS rounds of $SECONDS_PER_ROUND s"
declare -A PID DISPLAY_OF
for name in "${ALL[@]}" "${EXTRA[@]}"; do
  bench_xvfb "$name"
  bus=$BUS_ONLINE
  [ "$name" = quorvane-seeking ] && bus=$BUS_SEEKING
  bench_start "$name" "$XDISPLAY" "$bus" "$name"
  PID[$name]=$PROGRAM_PID
  DISPLAY_OF[$name]=$XDISPLAY
done
for name in quorvane quorvane-sound quorvane-pipewire; do
  [ -n "${PID[$name]:-}" ] && echo "   $name: $(bench_wait_online "${DISPLAY_OF[$name]}" 20)"
done
sleep 5
samples=()
for name in "${!PID[@]}"; do samples+=("$name=${PID[$name]}"); done
[ -n "${PULSE_PID:-}" ] && [ -n "${PID[quorvane-sound]:-}" ] && samples+=("pulseaudio=$PULSE_PID")
[ -n "${PIPEWIRE_PIDS:-}" ] && [ -n "${PID[quorvane-pipewire]:-}" ] && samples+=("pipewire=$PIPEWIRE_PIDS")
/usr/bin/python3 "$BENCH_DIR/lib/proc_sample.py" --seconds "$SECONDS_PER_ROUND" --rounds "$ROUNDS" \
  --out "$WORK/rounds.json" "${samples[@]}"
for name in "${!PID[@]}"; do bench_stop "${PID[$name]}"; done

# --- memory, each program alone on a fresh X server ------------------------------------
echo "== memory, one program at a time"
: >"$WORK/alone.tsv"
for name in "${ALL[@]}"; do
  bench_xvfb "alone-$name"
  xvfb_pid=${BENCH_PIDS[-1]}
  bench_start "$name" "$XDISPLAY" "$BUS_ONLINE" "alone-$name"
  [ "$name" = quorvane ] && bench_wait_online "$XDISPLAY" 20 >/dev/null
  sleep 10
  echo "$name $(grep -E '^(Rss|Pss):' "/proc/$PROGRAM_PID/smaps_rollup" | awk '{printf "%s=%s ", $1, $2}')" \
    >>"$WORK/alone.tsv"
  bench_stop "$PROGRAM_PID"
  bench_stop "$xvfb_pid"
done

# --- user-space instructions under callgrind --------------------------------------------
: >"$WORK/callgrind.tsv"
if [ "$DO_CALLGRIND" = 1 ]; then
  echo "== callgrind: $CG_SECONDS s of steady state each"
  declare -A CG_PID
  CG_ALL=("${ALL[@]}")
  [[ " ${EXTRA[*]} " == *" quorvane-sound "* ]] && CG_ALL+=(quorvane-sound)
  [[ " ${EXTRA[*]} " == *" quorvane-pipewire "* ]] && CG_ALL+=(quorvane-pipewire)
  for name in "${CG_ALL[@]}"; do
    bench_xvfb "cg-$name"
    [ "$name" = quorvane ] && CG_DISPLAY=$XDISPLAY
    bench_start "$name" "$XDISPLAY" "$BUS_ONLINE" "cg-$name" \
      valgrind --tool=callgrind --vgdb=yes --dump-instr=no "--callgrind-out-file=$WORK/callgrind-$name.%p"
    CG_PID[$name]=$PROGRAM_PID
  done
  bench_wait_online "$CG_DISPLAY" 60 >/dev/null
  sleep 10
  for name in "${CG_ALL[@]}"; do callgrind_control -z "${CG_PID[$name]}" >/dev/null; done
  start=$(date +%s.%N)
  sleep "$CG_SECONDS"
  for name in "${CG_ALL[@]}"; do callgrind_control -d "${CG_PID[$name]}" >/dev/null; done
  end=$(date +%s.%N)
  for name in "${CG_ALL[@]}"; do
    bench_stop "${CG_PID[$name]}"
    dump=$(ls "$WORK/callgrind-$name.${CG_PID[$name]}".* 2>/dev/null | sort | head -1)
    if [ -n "$dump" ]; then
      echo "$name seconds=$(awk "BEGIN { print $end - $start }") $(/usr/bin/python3 "$BENCH_DIR/lib/callgrind_summary.py" \
        "$dump" 'Monitor::Timer1Timer')" >>"$WORK/callgrind.tsv"
    fi
  done
fi

# --- the headless benchmarks ------------------------------------------------------------
if [ "$DO_TICKS" = 1 ]; then
  echo "== per-tick handlers (Google Benchmark, headless window)"
  "$BUILD/bench/quorvane_bench_ticks" --benchmark_min_time=0.2 2>/dev/null | tee "$WORK/ticks.txt" || true
fi
if [ "$DO_SOAK" = 1 ]; then
  echo "== soak: $SOAK_DAYS days of virtual time"
  "$BUILD/bench/quorvane_bench_soak" --days "$SOAK_DAYS" --report-every-days 10 | tee "$WORK/soak.txt" || true
fi

echo
/usr/bin/python3 "$BENCH_DIR/lib/report.py" "$WORK" "$TX" "$RX"
