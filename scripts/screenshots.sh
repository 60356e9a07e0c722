#!/usr/bin/env bash
# Takes the README's screenshots from the real program: the status view off line and on line,
# the settings view, the collapsed strip and both countdowns, and the on-line and settings
# views at scale 2 as on a dense screen, each driven by a scenario script and synthetic input
# in a private X server. The shutdown countdown runs on a
# private system bus with a mock logind (and a simulated line never powers anything off
# anyway); it is cancelled before it ends.
#   scripts/screenshots.sh [path/to/quorvane]    (default: build/app/quorvane)
# Writes docs/screenshots/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
binary=$(realpath "${1:-build/app/quorvane}")
out=$repo/docs/screenshots
mkdir -p "$out"

work=$(mktemp -d /tmp/quorvane-shots-XXXXXX)
mkdir -m 700 "$work/runtime" "$work/home"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Nothing of the machine's own session: no session bus, a private system bus, no sound.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=disabled:
export PULSE_SERVER=unix:$work/no-sound-server
# Unscaled unless a shot asks for its scale.
unset QUORVANE_SCALE GDK_SCALE

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

cat > "$work/bus.conf" <<EOF
<busconfig><type>system</type><listen>unix:path=$work/system_bus_socket</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/><allow send_destination="*"/></policy></busconfig>
EOF
dbus-daemon --config-file="$work/bus.conf" --nofork > "$work/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus_socket
for _ in $(seq 100); do [ -S "$work/system_bus_socket" ] && break; sleep 0.1; done
/usr/bin/python3 -m dbusmock --system -t logind > "$work/logind.log" 2>&1 &
pids+=($!)

# --- helpers ---------------------------------------------------------------------------------
fail() { echo "screenshots: $*" >&2; exit 1; }
# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for: $*"
    sleep 0.1
  done
}
window=""
find_window() { window=$(xdotool search --class '^TForm1$' 2>/dev/null | head -1); [ -n "$window" ]; }
caption_is() { [[ "$(xprop -id "$window" -notype WM_NAME 2>/dev/null)" =~ $1 ]]; }
# Over the window's background first: a settings button keeps its hover look when the
# pointer leaves the window straight from it.
pointer_away() {
  [ -n "$window" ] && xdotool mousemove --window "$window" 100 8 && sleep 0.2
  xdotool mousemove 5 760
  sleep 0.3
}
click() { xdotool mousemove --window "$window" $(($1 * scale)) $(($2 * scale)) click 1; sleep 0.3; }
# count_colour PICTURE HEX X Y W H: pixels of that colour in a rectangle of a picture.
count_colour() {
  convert "$1" -crop "$5x$6+$3+$4" +repage -depth 8 -format %c histogram:info:- 2>/dev/null |
    awk -v c="#$2" 'toupper($0) ~ toupper(c) { gsub(":", "", $1); n += $1 } END { print n + 0 }'
}
grab() { import -window "$window" "$work/grab.png"; }
# The window's scale: points below are the window's own pixels, multiplied for the screen.
scale=1
# Both computers' screens cyan: traffic in both directions at the moment of the capture.
lit() {
  local s=$scale
  grab && [ "$(count_colour "$work/grab.png" 00FFFF $((24 * s)) $((32 * s)) $((48 * s)) $((48 * s)))" -gt 100 ] &&
    [ "$(count_colour "$work/grab.png" 00FFFF $((216 * s)) $((32 * s)) $((48 * s)) $((48 * s)))" -gt 100 ]
}
black() { grab && [ "$(count_colour "$work/grab.png" 000000 0 0 289 137)" -gt 30000 ]; }
shot() { pointer_away; import -window "$window" "$out/$1.png"; echo "wrote docs/screenshots/$1.png"; }
start() {
  (cd "$work" && exec "$binary" --scenario "$1") > "$work/quorvane.log" 2>&1 &
  program=$!
  pids+=($program)
  wait_for 30 find_window
}
no_window() { [ -z "$(xdotool search --class '^TForm1$' 2>/dev/null)" ]; }
# The next start must not find the window of the copy that just ended.
stop() { kill "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; window=""; wait_for 10 no_window; }

# --- a call with traffic: off line, on line, settings, collapsed ------------------------------
cat > "$work/online.txt" <<'EOF'
at 2500 connect "Example ISP"
at 2500 state OPEN_PORT
at 3200 state ALL_DEVICES_CONNECTED
at 3600 state CONNECTED
at 3600 rate tx=4000 rx=16000
at 3600 burst tx=600 rx=700
EOF
start "$work/online.txt"
wait_for 10 caption_is '"Quorvane v1.0"$'
shot off-line
wait_for 30 caption_is '00:00:0[5-9]"$'
pointer_away
wait_for 30 lit
cp "$work/grab.png" "$out/on-line.png"
echo "wrote docs/screenshots/on-line.png"
click 24 108
shot settings
click 24 108
click 100 20
shot collapsed
stop

# --- the same call at scale 2, as Xft.dpi 192 or GDK_SCALE=2 give it -------------------------
scale=2
QUORVANE_SCALE=2 start "$work/online.txt"
wait_for 30 caption_is '00:00:0[5-9]"$'
pointer_away
wait_for 30 lit
cp "$work/grab.png" "$out/on-line-2x.png"
echo "wrote docs/screenshots/on-line-2x.png"
click 24 108
shot settings-2x
stop
scale=1

# --- the auto-disconnect countdown ----------------------------------------------------------
# 214748365 minutes make a limit of 12 seconds: the product wraps at 2^32, as the minutes
# are counted in 32-bit arithmetic, so the countdown comes without a minute's wait.
cat > "$work/countdown.txt" <<'EOF'
at 8000 connect "Example ISP"
at 8000 state CONNECTED
at 8000 rate tx=2000 rx=8000
EOF
start "$work/countdown.txt"
click 24 108
click 48 100
click 185 98
xdotool key End BackSpace BackSpace
xdotool type --delay 60 214748365
click 24 108
wait_for 60 black
sleep 2.2
shot auto-disconnect-countdown
stop

# --- the shutdown countdown -----------------------------------------------------------------
cat > "$work/idle.txt" <<'EOF'
at 600000 connect "Nobody"
EOF
start "$work/idle.txt"
click 24 108
click 48 116
click 24 108
click 144 108
wait_for 30 black
sleep 2.2
shot shutdown-countdown
# Cancel ends the program; nothing is powered off.
xdotool mousemove --window "$window" 144 40 key Escape
wait "$program" || fail "the program did not end with 0 after Cancel"
grep -q PowerOff "$work/logind.log" && fail "PowerOff was requested"
echo "done"
