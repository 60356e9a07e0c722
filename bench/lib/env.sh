# Helpers for run.sh: the namespace link, private buses with the mock NetworkManager, X
# servers and the programs under test. Every process started here is recorded by its id
# and ended by that id in bench_cleanup; nothing is looked up or killed by name.
# Sourced, not run. Expects WORK (a scratch directory) and NS/FAR (namespace names).

BENCH_PIDS=()

bench_track() { BENCH_PIDS+=("$1"); }

bench_stop() {
  # Ends one recorded process (and waits for it when it is our child).
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

bench_cleanup() {
  local i
  for ((i = ${#BENCH_PIDS[@]} - 1; i >= 0; i--)); do bench_stop "${BENCH_PIDS[i]}"; done
  BENCH_PIDS=()
  ip netns del "$NS" 2>/dev/null || true
  ip netns del "$FAR" 2>/dev/null || true
}

in_ns() { ip netns exec "$NS" "$@"; }

# Starts a command in a namespace in the background, output to a log, and records it.
# `ip netns exec` replaces itself with the command, so the recorded id is the command's.
bench_bg() {
  local ns=$1 log=$2
  shift 2
  (exec ip netns exec "$ns" "$@") >"$log" 2>&1 &
  bench_track $!
}

# A veth pair between two namespaces, our end renamed ppp0, and a steady two-way traffic of
# about 10 KB/s: 20 UDP datagrams a second with 472 bytes of payload out, their echoes in
# (514 bytes a frame each way).
bench_link_up() {
  ip netns add "$NS"
  ip netns add "$FAR"
  ip link add ppp0 netns "$NS" type veth peer name far0 netns "$FAR"
  in_ns ip addr add 10.213.0.1/30 dev ppp0
  ip netns exec "$FAR" ip addr add 10.213.0.2/30 dev far0
  in_ns ip link set lo up
  in_ns ip link set ppp0 up
  ip netns exec "$FAR" ip link set lo up
  ip netns exec "$FAR" ip link set far0 up
  bench_bg "$FAR" "$WORK/echo.log" /usr/bin/python3 "$BENCH_DIR/lib/traffic.py" echo 9
  sleep 0.3
  bench_bg "$NS" "$WORK/sender.log" /usr/bin/python3 "$BENCH_DIR/lib/traffic.py" send 10.213.0.2 9 20 472
}

# Bytes per second each way on ppp0 over `seconds`, as "tx rx".
bench_link_rate() {
  local seconds=$1 s=/sys/class/net/ppp0/statistics
  local before after
  before=($(in_ns cat "$s/tx_bytes" "$s/rx_bytes"))
  sleep "$seconds"
  after=($(in_ns cat "$s/tx_bytes" "$s/rx_bytes"))
  echo "$(((after[0] - before[0]) / seconds)) $(((after[1] - before[1]) / seconds))"
}

# A private bus of the given type (system or session) inside the namespace, listening in DIR,
# open to every client of the bench. Sets PRIVATE_BUS_ADDRESS.
bench_private_bus() {
  local type=$1 dir=$2
  mkdir -p "$dir"
  cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$type</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  bench_bg "$NS" "$dir/daemon.log" dbus-daemon --config-file="$dir/bus.conf" --nofork --print-address=3 \
    3>"$dir/address"
  for _ in $(seq 100); do [ -s "$dir/address" ] && break; sleep 0.05; done
  PRIVATE_BUS_ADDRESS=$(head -1 "$dir/address")
}

# A private system bus inside the namespace with the mock NetworkManager on it; with
# "online" the mock holds a modem call on ppp0, ACTIVATED. Sets BUS_ADDRESS.
bench_bus_with_nm() {
  local name=$1 mode=$2
  local dir="$WORK/bus-$name"
  bench_private_bus system "$dir"
  BUS_ADDRESS=$PRIVATE_BUS_ADDRESS
  DBUS_SYSTEM_BUS_ADDRESS=$BUS_ADDRESS bench_bg "$NS" "$dir/nm-mock.log" \
    /usr/bin/python3 -m dbusmock --system -t networkmanager
  if [ "$mode" = online ]; then
    DBUS_SYSTEM_BUS_ADDRESS=$BUS_ADDRESS in_ns /usr/bin/python3 "$BENCH_DIR/lib/nm_line.py" online ppp0 \
      >"$dir/line.log" 2>&1 || { cat "$dir/line.log"; return 1; }
  else
    DBUS_SYSTEM_BUS_ADDRESS=$BUS_ADDRESS in_ns /usr/bin/python3 -c '
import dbus, time
bus = dbus.SystemBus()
for _ in range(200):
    if bus.name_has_owner("org.freedesktop.NetworkManager"): break
    time.sleep(0.05)' >"$dir/line.log" 2>&1
  fi
}

# An X server of its own inside the namespace, black root (so the start-up probe sees an
# unpainted window as one flat colour). Sets XDISPLAY.
bench_xvfb() {
  local name=$1
  local fdfile="$WORK/xvfb-$name.display"
  rm -f "$fdfile"
  bench_bg "$NS" "$WORK/xvfb-$name.log" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -br \
    3>"$fdfile"
  for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
  XDISPLAY=":$(head -1 "$fdfile")"
}

# The environment every program runs in: its own display, home and runtime directory, no
# session bus, and no sound server (so a cue costs what it costs when none answers); Quorvane
# also gets the private system bus `bus`.
bench_env() {
  local name=$1 display=$2 bus=$3
  local home="$WORK/home-$name" runtime
  case $name in quorvane*) ;; *) bus="" ;; esac
  local sound=""
  [ "$name" = quorvane-sound ] && sound="PULSE_SERVER=unix:$WORK/pulse/native"
  [ "$name" = quorvane-pipewire ] && sound="PULSE_SERVER=unix:$WORK/pipewire/runtime/pulse/native"
  mkdir -p "$home"
  runtime=$(mktemp -d "$WORK/runtime-$name.XXXX")
  chmod 700 "$runtime"
  echo env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 DISPLAY="$display" XDG_RUNTIME_DIR="$runtime" \
    DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1 ${bus:+DBUS_SYSTEM_BUS_ADDRESS=$bus} $sound
}

# The command line of each program under test.
bench_command() {
  case $1 in
    quorvane*) echo "$QUORVANE" ;;
    wmnet) echo wmnet -d 70000 -W ppp0 ;;
    xosview)
      local m args=""
      for m in load cpu mem swap page gfx NFSStats NFSDStats interrupts irqrate lmstemp acpitemp coretemp \
        bsdsensor battery wireless disk serial0 serial1 serial2 serial3; do
        args+=" -xrm xosview*$m:False"
      done
      echo "xosview$args -xrm xosview*net:True -xrm xosview*netIface:ppp0 -xrm xosview*netPriority:1"
      ;;
    gkrellm) echo gkrellm ;;
  esac
}

# Prepares a program's home: gkrellm's configuration shows the ppp0 monitor alone.
bench_prepare_home() {
  local name=$1 home="$WORK/home-$1"
  mkdir -p "$home"
  if [ "$name" = gkrellm ]; then
    mkdir -p "$home/.gkrellm2"
    {
      cat "$BENCH_DIR/lib/gkrellm-user-config"
      local i
      for ((i = 0; i < $(nproc); i++)); do echo "cpu enabled cpu$i 0"; done
    } >"$home/.gkrellm2/user-config"
  fi
}

# Starts a program in the namespace on `display`, from the directory of the sound cues;
# sets PROGRAM_PID. Output goes to $WORK/<log>.log.
bench_start() {
  local name=$1 display=$2 bus=$3 log=$4
  shift 4
  bench_prepare_home "$name"
  # shellcheck disable=SC2046
  (cd "$SOUNDS" && exec ip netns exec "$NS" $(bench_env "$name" "$display" "$bus") "$@" \
    $(bench_command "$name")) >"$WORK/$log.log" 2>&1 &
  PROGRAM_PID=$!
  bench_track "$PROGRAM_PID"
}

# A private PulseAudio server with a null sink, so a Quorvane that is given it plays its
# clicks for real. Sets PULSE_PID.
bench_pulse() {
  mkdir -p "$WORK/pulse/home" "$WORK/pulse/runtime"
  chmod 700 "$WORK/pulse/runtime"
  HOME=$WORK/pulse/home XDG_RUNTIME_DIR=$WORK/pulse/runtime bench_bg "$NS" "$WORK/pulse/daemon.log" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-null-sink sink_name=bench" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$WORK/pulse/native"
  PULSE_PID=${BENCH_PIDS[-1]}
  for _ in $(seq 100); do [ -S "$WORK/pulse/native" ] && return 0; sleep 0.05; done
  echo "the private PulseAudio server did not start (see $WORK/pulse/daemon.log)" >&2
  return 1
}

# A private PipeWire with its pulse server and a null sink as the default: pipewire,
# wireplumber (which needs a session bus: a private one) and pipewire-pulse, each with the
# same runtime directory. None of them reaches the machine's own buses. Sets PIPEWIRE_PIDS
# (the three ids joined by "+", as proc_sample.py sums them).
bench_pipewire() {
  local dir=$WORK/pipewire
  local runtime=$dir/runtime
  mkdir -p "$dir/home" "$dir/config" "$runtime"
  chmod 700 "$runtime"
  bench_private_bus session "$dir/session-bus"
  local pw_env=(env HOME="$dir/home" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$dir/config"
    DBUS_SESSION_BUS_ADDRESS="$PRIVATE_BUS_ADDRESS" DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent)
  local pids=()
  bench_bg "$NS" "$dir/pipewire.log" "${pw_env[@]}" pipewire
  pids+=("${BENCH_PIDS[-1]}")
  for _ in $(seq 100); do [ -S "$runtime/pipewire-0" ] && break; sleep 0.05; done
  bench_bg "$NS" "$dir/wireplumber.log" "${pw_env[@]}" wireplumber
  pids+=("${BENCH_PIDS[-1]}")
  bench_bg "$NS" "$dir/pipewire-pulse.log" "${pw_env[@]}" pipewire-pulse
  pids+=("${BENCH_PIDS[-1]}")
  for _ in $(seq 100); do [ -S "$runtime/pulse/native" ] && break; sleep 0.05; done
  if [ ! -S "$runtime/pulse/native" ]; then
    echo "the private PipeWire did not start (see $dir/*.log)" >&2
    return 1
  fi
  local pactl=(in_ns "${pw_env[@]}" pactl --server="unix:$runtime/pulse/native")
  "${pactl[@]}" load-module module-null-sink sink_name=bench >"$dir/pactl.log" 2>&1 &&
    "${pactl[@]}" set-default-sink bench >>"$dir/pactl.log" 2>&1 || {
    echo "the private PipeWire did not take a null sink (see $dir/pactl.log)" >&2
    return 1
  }
  PIPEWIRE_PIDS=$(IFS=+; echo "${pids[*]}")
}

# Waits until Quorvane's caption carries the on-line clock ("Quorvane v1.0 - 00:00:05").
bench_wait_online() {
  local display=$1 seconds=$2 title=""
  for _ in $(seq $((seconds * 10))); do
    title=$(DISPLAY=$display in_ns xdotool search --classname TForm1 getwindowname 2>/dev/null | head -1) || true
    case $title in *" - "*) echo "$title"; return 0 ;; esac
    sleep 0.1
  done
  echo "never on line (caption: '$title')" >&2
  return 1
}

# The link with its traffic and the two buses every measurement uses: sets TX and RX (bytes a
# second each way), BUS_ONLINE (a modem call held on line) and BUS_SEEKING (no connection).
bench_link_and_buses() {
  echo "== link: veth in $NS, our end ppp0, UDP traffic both ways"
  bench_link_up
  read -r TX RX < <(bench_link_rate 3)
  echo "   ppp0 carries $TX B/s out, $RX B/s in"
  bench_bus_with_nm online online
  BUS_ONLINE=$BUS_ADDRESS
  bench_bus_with_nm seeking empty
  BUS_SEEKING=$BUS_ADDRESS
}
