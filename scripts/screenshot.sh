#!/usr/bin/env bash
# Takes docs/key-monitor.png: the key monitor on a 1280x800 Xvfb of its own,
# on this machine's build, after a few keys typed through XTest and with
# some of them still held while the picture is taken.
set -euo pipefail
cd "$(dirname "$0")/.."
picture=docs/key-monitor.png
# XKB key names, typed (pressed and released) by the test tool of the java
# preset: a letter, Enter, Tab, the ISO key left of Z, Home, keypad Enter,
# and the yen key, which the drawing does not have.
typed=(AC01 RTRN TAB LSGT HOME KPEN AE13)
# Pressed and held while the picture is taken: left Shift, D, right Ctrl.
held=(LFSH AC03 RCTL)
xkb_type=build/java/java/tests/jar_xkb_type

if [ "${1:-}" != --on-display ]; then
  ./scripts/build-missing.sh
  exec tests/support/with-xvfb.sh --screen 1280x800x24 "$0" --on-display
fi

java "-Djava.library.path=out/linux-x64" -jar out/java/strokelink.jar &
monitor=$!
release_held() { "$xkb_type" "${held[@]/#/-}" >/dev/null 2>&1 || true; }
trap 'release_held; kill "$monitor" 2>/dev/null || true; wait "$monitor" 2>/dev/null || true' EXIT
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^strokelink key monitor$' | head -n 1)
# Without a window manager the VM gives its window the keyboard by itself,
# to a child window of its own.
for _ in $(seq 100); do
  focus=$(xdotool getwindowfocus 2>/dev/null || true)
  [ -n "$focus" ] && xwininfo -children -id "$window" | grep -q "$(printf '0x%x ' "$focus")" && break
  sleep 0.2
done
sleep 0.5
"$xkb_type" "${typed[@]}" >/dev/null
"$xkb_type" "${held[@]/#/+}" >/dev/null
# Long enough for the drawing, short of the server's key repeat (660 ms).
sleep 0.4
xwd -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$picture"
echo "screenshot: $picture (typed: ${typed[*]}; held: ${held[*]})"
