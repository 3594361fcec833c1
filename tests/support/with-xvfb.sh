#!/usr/bin/env bash
# Runs a command with DISPLAY pointing at an Xvfb of its own, which is
# stopped when the command ends.
# Usage: with-xvfb.sh [--xfree86] [--screen WxHxD] CMD [ARGS...]
# --xfree86 switches the server to the XFree86 keycode numbering; --screen
# sets the screen's size and depth (1024x768x24 by default).
# The server runs with -noreset: otherwise it would reset, and go back to
# its default keymap, whenever its last client disconnects (setxkbmap and
# xkbcomp below are such clients).
set -euo pipefail
xfree86=0
if [ "${1:-}" = "--xfree86" ]; then xfree86=1; shift; fi
screen=1024x768x24
if [ "${1:-}" = "--screen" ]; then screen=$2; shift 2; fi

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 30 display <"$fifo" || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
if [ "$xfree86" = 1 ]; then
  # setxkbmap -keycodes leaves Xvfb's keycodes as they are; loading the
  # compiled keymap into the server renumbers the keys.
  setxkbmap -keycodes xfree86 -print | xkbcomp -w 0 - "$DISPLAY" >/dev/null ||
    { echo "with-xvfb: could not load the XFree86 keycodes" >&2; exit 1; }
  keymap=$(xkbcomp -xkb "$DISPLAY" - 2>/dev/null || true)
  if ! grep -qE '<RCTL> *= *109;' <<<"$keymap"; then
    echo "with-xvfb: the server did not take the XFree86 keycodes (right Ctrl is not 109)" >&2
    exit 1
  fi
fi
"$@"
