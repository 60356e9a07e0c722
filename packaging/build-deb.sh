#!/usr/bin/env bash
# Builds Quorvane's Debian package for /usr, whatever the prefix of the development build:
#   packaging/build-deb.sh [BUILD_DIR]     (default: build-deb in the source tree)
# It configures a build of its own in BUILD_DIR with Debian's hardening flags (dpkg-buildflags
# with every hardening feature on: fortify, stack protector, relro, bind now, PIE), without
# tests and benchmarks, builds it and runs cpack there. The last line printed is the path of
# the .deb. JOBS sets the build's parallelism (default 6).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$src/build-deb}")

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
ldflags=$(dpkg-buildflags --get LDFLAGS)

mkdir -p "$build"
# Build type None: the optimisation and debug flags are Debian's, nothing is added to them.
cmake -S "$src" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=None \
  -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" > "$build/configure.log" \
  || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j"${JOBS:-6}"
rm -f "$build"/quorvane_*.deb
(cd "$build" && cpack -G DEB > cpack.log) || { cat "$build/cpack.log" >&2; exit 1; }
ls "$build"/quorvane_*.deb
