#!/usr/bin/env bash
# Measures Quorvane as built at several revisions, on the same namespace link and the same
# private buses, and prints one table, so the tuning steps between them can be compared.
#
#   sudo bench/steps.sh [--seconds 60] [--rounds 3] [--callgrind-seconds 30] [--startup-runs 9] [--keep] REV [REV ...]
#
# Each revision is checked out in a detached worktree under a scratch directory and built
# (Release, targets quorvane and quorvane_sounds) in build-steps/<short sha> inside the repository
# (QUORVANE_STEPS_BUILD overrides the parent); a folder that already holds a finished build
# of that commit is reused as it is. The worktree goes as soon as its build is done.
#
# Then, round after round, each revision in turn (starting one later every round, so drifts
# in the machine's load fall on all of them alike) runs on its own Xvfb: one copy on line on
# the mock NetworkManager's modem call over ppp0, one seeking on an empty mock, both sampled
# together for --seconds by lib/proc_sample.py. Last, each revision on line under callgrind
# for --callgrind-seconds of steady state, its instructions divided by its Timer1 calls.
# Start-up last: each revision's instructions from exec to the end of its first paint (under
# callgrind, dumped as the first FormWindow::draw returns), and --startup-runs timed starts
# (exec to first paint, by bench/startup_probe.cpp, after one uncounted start) on a fresh Xvfb.
# A revision that does not build or does not measure shows "—" and the others go on.
# --keep leaves the scratch directory (logs, callgrind dumps) in place.
set -euo pipefail

BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$BENCH_DIR")
BUILD_ROOT=${QUORVANE_STEPS_BUILD:-$ROOT/build-steps}
SECONDS_PER_ROUND=60 ROUNDS=3 CG_SECONDS=30 STARTUP_RUNS=9 KEEP=0
REVS=()
usage() { sed -n '5p' "$0" | sed 's/^#  *//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) SECONDS_PER_ROUND=${2:?--seconds needs a value}; shift ;;
    --rounds) ROUNDS=${2:?--rounds needs a value}; shift ;;
    --callgrind-seconds) CG_SECONDS=${2:?--callgrind-seconds needs a value}; shift ;;
    --startup-runs) STARTUP_RUNS=${2:?--startup-runs needs a value}; shift ;;
    --keep) KEEP=1 ;;
    -h | --help) usage ;;
    -*) echo "steps.sh: unknown option $1" >&2; usage ;;
    *) REVS+=("$1") ;;
  esac
  shift
done
[ ${#REVS[@]} -gt 0 ] || usage
[ "$(id -u)" -eq 0 ] || { echo "steps.sh: needs root for the network namespaces" >&2; exit 1; }

WORK=$(mktemp -d /tmp/quorvane-steps.XXXXXX)
NS=qvsteps-line-$$
FAR=qvsteps-far-$$
# shellcheck source=bench/lib/env.sh
. "$BENCH_DIR/lib/env.sh"
WORKTREES=()

# Ends one process started here and forgets its id, so the final cleanup cannot hit a later
# process that was given the same id.
steps_stop() {
  local pid=$1 i
  bench_stop "$pid"
  for i in "${!BENCH_PIDS[@]}"; do
    if [ "${BENCH_PIDS[i]}" = "$pid" ]; then unset 'BENCH_PIDS[i]'; fi
  done
  BENCH_PIDS=("${BENCH_PIDS[@]}")
}

steps_cleanup() {
  local wt
  bench_cleanup
  for wt in "${WORKTREES[@]}"; do
    if [ -d "$wt" ]; then git -C "$ROOT" worktree remove --force "$wt" 2>/dev/null || true; fi
  done
  if [ "$KEEP" = 1 ]; then echo "scratch directory kept: $WORK" >&2; else rm -rf "$WORK"; fi
}
trap steps_cleanup EXIT
trap 'exit 130' INT TERM

# --- revisions and builds ---------------------------------------------------------------
# OK[i] is 1 while revision i can still be measured; MANIFEST lists index, short sha and
# subject for the report, in the order given.
declare -a SHA SHORT OK BIN
: >"$WORK/manifest.tsv"
for i in "${!REVS[@]}"; do
  rev=${REVS[i]}
  if SHA[i]=$(git -C "$ROOT" rev-parse --verify --quiet "$rev^{commit}"); then
    SHORT[i]=$(git -C "$ROOT" rev-parse --short=7 "${SHA[i]}")
    subject=$(git -C "$ROOT" log -1 --format=%s "${SHA[i]}")
    OK[i]=1
  else
    SHORT[i]=$rev subject="(not a revision here)" OK[i]=0
  fi
  printf '%s\t%s\t%s\n' "$i" "${SHORT[i]}" "$subject" >>"$WORK/manifest.tsv"
done

build_revision() {
  local i=$1
  local sha=${SHA[i]} short=${SHORT[i]}
  local dir=$BUILD_ROOT/$short src=$WORK/src/$short-$i log=$WORK/build-$short.log
  BIN[i]=$dir
  if [ -x "$dir/app/quorvane" ] && [ -d "$dir/res/sounds" ] && [ "$(cat "$dir/.steps-revision" 2>/dev/null)" = "$sha" ]; then
    echo "   $short: reusing $dir"
    return 0
  fi
  echo "   $short: building in $dir"
  mkdir -p "$WORK/src" "$BUILD_ROOT"
  git -C "$ROOT" worktree add --detach --quiet "$src" "$sha" || return 1
  WORKTREES+=("$src")
  # A folder left by an earlier, unfinished build was configured from another worktree;
  # it is configured afresh from this one.
  local status=0
  {
    cmake --fresh -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=ON &&
      cmake --build "$dir" -j "$(nproc)" --target quorvane quorvane_sounds
  } >"$log" 2>&1 || status=1
  git -C "$ROOT" worktree remove --force "$src" 2>/dev/null || true
  if [ "$status" = 0 ]; then
    echo "$sha" >"$dir/.steps-revision"
  else
    echo "   $short: build failed; its last lines:" >&2
    tail -n 15 "$log" >&2
  fi
  return "$status"
}

echo "== building ${#REVS[@]} revisions"
for i in "${!REVS[@]}"; do
  if [ "${OK[i]}" = 1 ]; then
    build_revision "$i" || OK[i]=0
  else
    echo "   ${REVS[i]}: not a revision in $ROOT" >&2
  fi
done

# --- the link and the buses, one of each for the whole run --------------------------------
bench_link_and_buses
printf 'tx=%s rx=%s seconds=%s rounds=%s cg_seconds=%s startup_runs=%s\n' "$TX" "$RX" "$SECONDS_PER_ROUND" \
  "$ROUNDS" "$CG_SECONDS" "$STARTUP_RUNS" >"$WORK/setup.txt"

# Points the helpers of env.sh at revision i's binary and cues.
use_revision() {
  QUORVANE=${BIN[$1]}/app/quorvane
  SOUNDS=${BIN[$1]}/res/sounds
}

# One round of revision i: an on-line and a seeking copy, each on a fresh Xvfb, sampled
# together; the seeking copy alone when the other never goes on line.
measure_round() {
  local r=$1 i=$2 short=${SHORT[$2]} on_x seek_x on_pid seek_pid title
  local log=$WORK/round-$r-$i.log
  use_revision "$i"
  bench_xvfb "r$r-$i-online"
  on_x=${BENCH_PIDS[-1]}
  local on_display=$XDISPLAY
  bench_xvfb "r$r-$i-seeking"
  seek_x=${BENCH_PIDS[-1]}
  bench_start "quorvane-$i-online" "$on_display" "$BUS_ONLINE" "r$r-$i-online"
  on_pid=$PROGRAM_PID
  bench_start "quorvane-$i-seeking" "$XDISPLAY" "$BUS_SEEKING" "r$r-$i-seeking"
  seek_pid=$PROGRAM_PID
  local samples=("seeking=$seek_pid")
  if title=$(bench_wait_online "$on_display" 20 2>>"$log"); then
    samples+=("online=$on_pid")
  else
    echo "   $short, round $r: never on line ($WORK/r$r-$i-online.log)" >&2
  fi
  sleep 5
  echo "   round $r/$ROUNDS, $short: ${title:-not on line}"
  /usr/bin/python3 "$BENCH_DIR/lib/proc_sample.py" --seconds "$SECONDS_PER_ROUND" --rounds 1 \
    --out "$WORK/round-$r-$i.json" "${samples[@]}" 2>>"$log" ||
    echo "   $short, round $r: sampling failed ($(tail -n 1 "$log"))" >&2
  steps_stop "$on_pid"
  steps_stop "$seek_pid"
  steps_stop "$seek_x"
  steps_stop "$on_x"
}

# Revision i on line under callgrind: counters zeroed after it settled, dumped C seconds
# later, summarised with its Timer1 calls.
measure_callgrind() {
  local i=$1 short=${SHORT[$1]} x pid start end dump f
  use_revision "$i"
  bench_xvfb "cg-$i"
  x=${BENCH_PIDS[-1]}
  bench_start "quorvane-$i-online" "$XDISPLAY" "$BUS_ONLINE" "cg-$i" \
    valgrind --tool=callgrind --vgdb=yes --dump-instr=no "--callgrind-out-file=$WORK/callgrind-$i.%p"
  pid=$PROGRAM_PID
  if bench_wait_online "$XDISPLAY" 60 >/dev/null 2>>"$WORK/cg-$i.log"; then
    sleep 10
    if callgrind_control -z "$pid" >/dev/null 2>>"$WORK/cg-$i.log"; then
      start=$(date +%s.%N)
      sleep "$CG_SECONDS"
      callgrind_control -d "$pid" >/dev/null 2>>"$WORK/cg-$i.log" || true
      end=$(date +%s.%N)
    fi
  else
    echo "   $short under callgrind: never on line ($WORK/cg-$i.log)" >&2
  fi
  steps_stop "$pid"
  steps_stop "$x"
  # The dump asked for is numbered .1; the one written at exit has no number.
  dump=""
  for f in "$WORK/callgrind-$i.$pid".*; do [ -f "$f" ] && dump=$f && break; done
  if [ -n "${end:-}" ] && [ -n "$dump" ]; then
    echo "seconds=$(awk "BEGIN { print $end - $start }") $(/usr/bin/python3 "$BENCH_DIR/lib/callgrind_summary.py" \
      "$dump" 'Monitor::Timer1Timer')" >"$WORK/callgrind-$i.tsv" || true
    echo "   $short: $(cat "$WORK/callgrind-$i.tsv")"
  else
    echo "   $short under callgrind: no dump" >&2
  fi
}

# Revision i's start: instructions to the end of the first paint, then timed starts.
measure_startup() {
  local i=$1 short=${SHORT[$1]} x pid dump="" f k out
  use_revision "$i"
  bench_xvfb "start-cg-$i"
  x=${BENCH_PIDS[-1]}
  bench_start "quorvane-$i-start" "$XDISPLAY" "$BUS_ONLINE" "start-cg-$i" \
    valgrind --tool=callgrind --dump-instr=no "--dump-after=fw::fltk::FormWindow::draw()" \
    "--callgrind-out-file=$WORK/start-$i.%p"
  pid=$PROGRAM_PID
  for _ in $(seq 300); do
    for f in "$WORK/start-$i.$pid".1; do [ -f "$f" ] && dump=$f; done
    [ -n "$dump" ] && break
    sleep 0.1
  done
  sleep 0.5  # the dump is written whole before the program goes on
  steps_stop "$pid"
  steps_stop "$x"
  if [ -n "$dump" ]; then
    echo "instructions=$(awk '/^summary:/ { print $2 }' "$dump")" >"$WORK/start-$i.tsv"
  else
    echo "   $short: no dump at the first paint" >&2
  fi
  bench_xvfb "start-$i"
  x=${BENCH_PIDS[-1]}
  for ((k = -1; k < STARTUP_RUNS; k++)); do
    bench_prepare_home "quorvane-$i-start"
    # shellcheck disable=SC2046
    out=$(cd "$SOUNDS" && ip netns exec "$NS" $(bench_env "quorvane-$i-start" "$XDISPLAY" "$BUS_ONLINE") \
      "$PROBE" --kill -- "$QUORVANE" 2>>"$WORK/start-$i.log") || true
    [ "$k" -ge 0 ] && echo "$out" >>"$WORK/start-$i.tsv"
    sleep 0.5
  done
  steps_stop "$x"
  echo "   $short: $(head -1 "$WORK/start-$i.tsv" 2>/dev/null) and $STARTUP_RUNS starts"
}

MEASURED=()
for i in "${!REVS[@]}"; do
  if [ "${OK[i]}" = 1 ]; then MEASURED+=("$i"); fi
done
if [ ${#MEASURED[@]} -gt 0 ]; then
  echo "== $ROUNDS rounds of $SECONDS_PER_ROUND s, the revisions in turn"
  for ((r = 0; r < ROUNDS; r++)); do
    for ((k = 0; k < ${#MEASURED[@]}; k++)); do
      measure_round "$((r + 1))" "${MEASURED[(r + k) % ${#MEASURED[@]}]}"
    done
  done
  echo "== callgrind: $CG_SECONDS s of steady state each"
  for i in "${MEASURED[@]}"; do measure_callgrind "$i"; done
  if [ "$STARTUP_RUNS" -gt 0 ]; then
    echo "== start-up: instructions to the first paint, $STARTUP_RUNS timed starts each"
    PROBE=$WORK/startup_probe
    c++ -O2 -o "$PROBE" "$BENCH_DIR/startup_probe.cpp" -lX11
    for i in "${MEASURED[@]}"; do measure_startup "$i"; done
  fi
fi

echo
/usr/bin/python3 "$BENCH_DIR/lib/steps_report.py" "$WORK"
