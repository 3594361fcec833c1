#!/usr/bin/env bash
# Starts the key monitor as a user would (`java -jar strokelink.jar`, or
# from the module path) on the display of the environment, waits for its
# window, closes it, and fails when the VM printed anything with "WARNING"
# (on JDK 22 and later, the native access warnings that the jar's manifest
# or the option naming its module is there to prevent) or when the window
# never came. Usage: check_monitor_silent.sh JAVA VM_ARGS... (e.g. -jar JAR)
set -uo pipefail
java=$1
shift

scratch=$(mktemp -d)
"$java" -Djava.io.tmpdir="$scratch" -XX:-UsePerfData "$@" >"$scratch/output" 2>&1 &
monitor=$!
trap 'kill "$monitor" 2>/dev/null; wait "$monitor" 2>/dev/null; rm -rf "$scratch"' EXIT

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^strokelink key monitor$' | head -n 1)
sleep 1 # anything printed after the window
kill "$monitor" 2>/dev/null
wait "$monitor" 2>/dev/null
cat "$scratch/output"
failed=0
if [ -z "$window" ]; then
  echo "check_monitor_silent: the key monitor's window did not appear" >&2
  failed=1
fi
if grep -q 'WARNING' "$scratch/output"; then
  echo "check_monitor_silent: the VM printed a warning (above)" >&2
  failed=1
fi
[ "$failed" = 0 ] && echo "check_monitor_silent: the key monitor came up without a warning"
exit "$failed"
