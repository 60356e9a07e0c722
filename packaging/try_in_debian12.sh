#!/usr/bin/env bash
# Installs a built quorvane .deb into a clean, minimal Debian 12 root (mmdebstrap, variant
# apt) with nothing but what its Depends pull in, checks that it runs there (`quorvane
# --version`, and every library it links is found), then adds an X server and runs the demo
# in it for a few seconds: its window must appear and it must neither crash nor print anything.
#   packaging/try_in_debian12.sh build-deb/quorvane_1.0.0_amd64.deb
# Needs root, mmdebstrap and Debian's archive. The bare root and the downloaded packages are
# kept in QUORVANE_DEBIAN12_CACHE (default /var/cache/quorvane-debian12), so a second run
# downloads nothing new; every run installs into a fresh copy of the bare root, in a mount
# namespace of its own that takes its mounts away when it ends. The whole run is bounded by
# QUORVANE_DEBIAN12_TIMEOUT seconds (default 900).
set -euo pipefail

if [ "${QUORVANE_IN_NAMESPACE:-}" != 1 ]; then
  deb=$(realpath "$1")
  exec timeout --kill-after=10 "${QUORVANE_DEBIAN12_TIMEOUT:-900}" \
    unshare --mount --propagation private env QUORVANE_IN_NAMESPACE=1 "$0" "$deb"
fi
deb=$1
cache=${QUORVANE_DEBIAN12_CACHE:-/var/cache/quorvane-debian12}
mkdir -p "$cache/archives/partial"

base="$cache/bookworm-apt.tar"
if [ ! -s "$base" ]; then
  mmdebstrap --variant=apt --mode=root --skip=cleanup/apt/lists bookworm "$cache/bookworm-apt.new.tar" \
    "deb http://deb.debian.org/debian bookworm main" \
    "deb http://deb.debian.org/debian bookworm-updates main" \
    "deb http://deb.debian.org/debian-security bookworm-security main"
  mv "$cache/bookworm-apt.new.tar" "$base"
fi

root=$(mktemp -d /tmp/quorvane-debian12-XXXXXX)
cleanup() {
  # The mounts go first, so that removing the root cannot reach into them.
  umount "$root/var/cache/apt/archives" 2> /dev/null || true
  umount "$root/proc" 2> /dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
tar -xf "$base" -C "$root"
# Nothing installed may start a service in the root.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")"
in_root quorvane --version
if in_root ldd /usr/bin/quorvane | grep 'not found'; then
  echo "quorvane links a library its Depends do not bring" >&2
  exit 1
fi
# The recommended packages must be installable too.
in_root apt-get install -s -q pulseaudio network-manager xdg-utils fonts-liberation2 > /dev/null

# The demo under an X server: no session bus, no sound server, no NetworkManager there.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb x11-utils
in_root sh -c '
  Xvfb :7 -screen 0 1024x768x24 -nolisten tcp > /tmp/xvfb.log 2>&1 &
  xvfb=$!
  for i in $(seq 50); do xdpyinfo -display :7 > /dev/null 2>&1 && break; sleep 0.1; done
  cd /usr/share/quorvane/sounds
  DISPLAY=:7 quorvane --demo --notify > /tmp/demo.out 2> /tmp/demo.err &
  demo=$!
  shown=0
  for i in $(seq 50); do
    if DISPLAY=:7 xwininfo -root -tree | grep -q "\"Quorvane v1.0\""; then shown=1; break; fi
    sleep 0.1
  done
  sleep 3
  alive=0
  kill -0 $demo 2> /dev/null && alive=1
  kill $demo 2> /dev/null; wait $demo; status=$?
  kill $xvfb
  echo "demo: window shown $shown, running after 3 s $alive, exit status $status after SIGTERM"
  if [ -s /tmp/demo.out ] || [ -s /tmp/demo.err ]; then
    echo "the demo printed:"; cat /tmp/demo.out /tmp/demo.err; exit 1
  fi
  [ $shown = 1 ] && [ $alive = 1 ]
'
echo "quorvane installs and runs on a clean Debian 12 root"
