#!/usr/bin/env bash
# Takes docs/key-monitor.png: the key monitor under an Xvfb of its own, on
# this machine's build, after a few keys typed through XTest.
set -euo pipefail
cd "$(dirname "$0")/.."
picture=docs/key-monitor.png
# XKB key names, typed by the test tool of the java preset.
keys=(AC01 RTRN TAB RCTL HOME KPEN)
xkb_type=build/java/java/tests/jar_xkb_type

if [ "${1:-}" != --on-display ]; then
  ./scripts/build-missing.sh
  exec tests/support/with-xvfb.sh "$0" --on-display
fi

java "-Djava.library.path=out/linux-x64" -jar out/java/strokelink.jar &
monitor=$!
trap 'kill "$monitor" 2>/dev/null || true; wait "$monitor" 2>/dev/null || true' EXIT
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^strokelink key monitor$' | head -n 1)
# Without a window manager the VM gives its window the keyboard by itself,
# to a child window of its own.
for _ in $(seq 100); do
  focus=$(xdotool getwindowfocus 2>/dev/null || true)
  [ -n "$focus" ] && xwininfo -children -id "$window" | grep -q "$(printf '0x%x ' "$focus")" && break
  sleep 0.2
done
sleep 0.5
"$xkb_type" "${keys[@]}" >/dev/null
sleep 1
xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$picture"
echo "screenshot: $picture (typed: ${keys[*]})"
