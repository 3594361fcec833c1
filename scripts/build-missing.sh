#!/usr/bin/env bash
# Brings what the key monitor runs on up to date, building only what is
# needed: this machine's build (linux-x64) and the jar (the java preset), and
# any other native build that out/<preset>/ does not have yet (the jar carries
# all four). Installs no packages: ./scripts/setup.sh does that, as root.
set -euo pipefail
cd "$(dirname "$0")/.."

build_and_install() {
  local preset=$1
  echo "== $preset"
  [ -e "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >/dev/null
  cmake --install "build/$preset" --prefix "out/$preset" --strip >/dev/null
}

build_and_install linux-x64
for build in linux-x86/libstrokelink.so windows-x64/strokelink.dll windows-x86/strokelink.dll; do
  [ -e "out/$build" ] || build_and_install "${build%%/*}"
done
build_and_install java
