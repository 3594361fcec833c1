#!/usr/bin/env bash
# Starts the key monitor (strokelink.jar) on this machine's build,
# out/linux-x64/libstrokelink.so, after building what is missing. It needs a
# display: type on its window to see the codes and names of the keys.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
  echo "demo: no display (DISPLAY is not set): run it in a graphical session" >&2
  exit 1
fi
./scripts/build-missing.sh
echo "== key monitor"
exec "${JAVA_HOME:+$JAVA_HOME/bin/}java" -Djava.library.path=out/linux-x64 -jar out/java/strokelink.jar
