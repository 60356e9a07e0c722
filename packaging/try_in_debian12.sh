#!/usr/bin/env bash
# Installs a built quorvane .deb into a fresh, minimal Debian 12 root (made with mmdebstrap)
# with only its declared dependencies, and runs `quorvane --version` there.
#   packaging/try_in_debian12.sh build/quorvane_1.0.0_amd64.deb [root-dir]
# Needs root, mmdebstrap and Debian's archive. The root directory is removed afterwards
# unless it was given.
set -euo pipefail

deb=$(realpath "$1")
root=${2:-}
keep=1
if [ -z "$root" ]; then
  root=$(mktemp -d /tmp/quorvane-debian12-XXXXXX)
  keep=0
fi
cleanup() {
  mountpoint -q "$root/proc" && umount "$root/proc"
  if [ "$keep" -eq 0 ]; then rm -rf "$root"; fi
}
trap cleanup EXIT

rmdir "$root" 2>/dev/null || true
mmdebstrap --variant=apt --mode=root bookworm "$root" \
  "deb http://deb.debian.org/debian bookworm main" \
  "deb http://deb.debian.org/debian bookworm-updates main" \
  "deb http://deb.debian.org/debian-security bookworm-security main"

# Nothing installed may start a service in the root.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
cp "$deb" "$root/tmp/"
mount -t proc proc "$root/proc"
# mmdebstrap leaves no package lists behind.
chroot "$root" apt-get update -q
chroot "$root" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")"
chroot "$root" quorvane --version
# The recommended packages must be installable too.
chroot "$root" apt-get install -s -q pulseaudio network-manager xdg-utils fonts-liberation2 > /dev/null
echo "quorvane installs and runs on a clean Debian 12 root"
