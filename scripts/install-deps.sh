#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Quorvane needs.
# The README's commands and .ci/run both call this script, so the list lives in one place.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config clang-format
  libfltk1.3-dev libx11-dev libxft-dev libxcursor-dev libxinerama-dev libsystemd-dev libpulse-dev libsndfile1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev
  # run
  fonts-liberation2 xdg-utils
  # tests: X server, input and window tools, a window manager
  xvfb xauth xdotool x11-utils x11-apps openbox imagemagick
  # tests: private D-Bus bus with mock NetworkManager and logind
  dbus-daemon python3-dbusmock python3-gi
  # tests: private sound server
  pulseaudio pulseaudio-utils
  # tests: the same on PipeWire's pulse server, as Debian's desktops play by default
  pipewire pipewire-pulse wireplumber
  # tests: network namespaces for counters, and a real NetworkManager as a second peer
  iproute2 network-manager dnsmasq-base
  # tests: a real VPN call through NetworkManager's OpenVPN plugin to an OpenVPN server
  openvpn network-manager-openvpn
  # tests: libFuzzer targets (clang with its fuzzer and sanitizer runtimes)
  clang libclang-rt-14-dev
  # packaging and benchmarks
  dpkg-dev file valgrind
  # packaging checks: lintian, the man page and launcher linters, the clean Debian 12 root
  lintian mandoc desktop-file-utils mmdebstrap
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
