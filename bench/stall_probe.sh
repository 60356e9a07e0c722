#!/usr/bin/env bash
# The longest GUI-thread stall of a seeking Quorvane while NetworkManager misbehaves, and
# one table row per fault: NetworkManager stopped (SIGSTOP: on the bus, answering nothing),
# slow (its Properties.Get takes 30 s) and flooding (10,000 device signals a second).
#
#   sudo bench/stall_probe.sh [--seconds 15] [--build DIR] [--no-build] [--before DIR] [--rate N]
#
# The probe pings Quorvane's own system-bus connection (org.freedesktop.DBus.Peer.Ping,
# answered on the GUI thread) every 20 ms and keeps the round trips. --before DIR measures a
# second build (an older commit, say) the same way, for comparison. Everything runs in a
# network namespace of its own on a private bus with python3-dbusmock's NetworkManager;
# needs root, Xvfb, dbus-daemon and python3-dbusmock (under /usr/bin/python3).
set -euo pipefail

BENCH_DIR=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$BENCH_DIR")
BUILD=${QUORVANE_STALL_BUILD:-$ROOT/build-stall}
BEFORE=""
PROBE_SECONDS=15 RATE=10000 DO_BUILD=1
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) PROBE_SECONDS=$2; shift ;;
    --build) BUILD=$2; shift ;;
    --before) BEFORE=$2; shift ;;
    --rate) RATE=$2; shift ;;
    --no-build) DO_BUILD=0 ;;
    *) echo "stall_probe.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
BUILD=$(realpath -m "$BUILD")
[ -n "$BEFORE" ] && BEFORE=$(realpath -m "$BEFORE")
[ "$(id -u)" -eq 0 ] || { echo "stall_probe.sh: needs root for the network namespace" >&2; exit 1; }

WORK=$(mktemp -d /tmp/quorvane-stall.XXXXXX)
NS=qvstall-$$
FAR=qvstall-far-$$
# shellcheck source=bench/lib/env.sh
. "$BENCH_DIR/lib/env.sh"
trap bench_cleanup EXIT
trap 'exit 130' INT TERM
echo "work directory: $WORK"

if [ "$DO_BUILD" = 1 ]; then
  echo "== building the release binary in $BUILD"
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF >"$WORK/cmake.log"
  cmake --build "$BUILD" -j 6 --target quorvane quorvane_sounds >"$WORK/build.log"
fi

PY=/usr/bin/python3
PROBE="$BENCH_DIR/lib/stall_probe.py"
ip netns add "$NS"
in_ns ip link set lo up
bench_xvfb stall

# Ends the processes recorded since index $1, newest first; a stopped one is woken first so
# that it can take the TERM.
stop_since() {
  local i
  for ((i = ${#BENCH_PIDS[@]} - 1; i >= $1; i--)); do
    kill -CONT "${BENCH_PIDS[i]}" 2>/dev/null || true
    bench_stop "${BENCH_PIDS[i]}"
  done
  BENCH_PIDS=("${BENCH_PIDS[@]:0:$1}")
}

# One fault against one build; appends "label fault json" to $WORK/rows.
run_case() {
  local label=$1 build=$2 fault=$3 mark=${#BENCH_PIDS[@]}
  local name="$label-$fault"
  QUORVANE=$build/app/quorvane
  SOUNDS=$build/res/sounds
  bench_bus_with_nm "$name" empty
  local bus=$BUS_ADDRESS mock=${BENCH_PIDS[-1]}
  case $fault in
    stopped) kill -STOP "$mock" ;;
    slow) DBUS_SYSTEM_BUS_ADDRESS=$bus in_ns $PY "$PROBE" slow 30 ;;
  esac
  bench_start "quorvane-$name" "$XDISPLAY" "$bus" "quorvane-$name"
  local pid=$PROGRAM_PID flood=""
  if [ "$fault" = flooding ]; then
    # The list is known by now, so seeking makes no call: only the flood is measured.
    sleep 2
    DBUS_SYSTEM_BUS_ADDRESS=$bus bench_bg "$NS" "$WORK/flood-$name.log" $PY "$PROBE" flood "$RATE" \
      $((PROBE_SECONDS + 1))
    flood=${BENCH_PIDS[-1]}
    sleep 0.5
  fi
  local result
  result=$(DBUS_SYSTEM_BUS_ADDRESS=$bus in_ns $PY "$PROBE" probe "$pid" "$PROBE_SECONDS")
  kill -0 "$pid" 2>/dev/null || { echo "quorvane ($name) ended early, see $WORK/quorvane-$name.log" >&2; exit 1; }
  echo "$label $fault $result" | tee -a "$WORK/rows"
  # The flood reports what it sent when it ends, shortly after the probe.
  [ -n "$flood" ] && { wait "$flood" || true; echo "   flood: $(cat "$WORK/flood-$name.log")"; }
  stop_since "$mark"
}

BUILDS=("after $BUILD")
[ -n "$BEFORE" ] && BUILDS=("before $BEFORE" "${BUILDS[@]}")
echo "== $PROBE_SECONDS s of pings per fault, seeking on an empty mock"
for entry in "${BUILDS[@]}"; do
  read -r label dir <<<"$entry"
  for fault in stopped slow flooding; do run_case "$label" "$dir" "$fault"; done
done

echo
echo "| build | NetworkManager | pings | longest stall, ms | 99th percentile, ms | median, ms | pings over 100 ms |"
echo "|---|---|---|---|---|---|---|"
while read -r label fault json; do
  $PY -c '
import json, sys
label, fault, r = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
what = {"stopped": "stopped (SIGSTOP)", "slow": "slow (30 s Get)", "flooding": "flooding"}[fault]
print("| %s | %s | %d | %s | %s | %s | %d |" % (label, what, r["pings"], r["max_ms"], r["p99_ms"], r["median_ms"], r["over_100ms"]))
' "$label" "$fault" "$json"
done <"$WORK/rows"
