#!/usr/bin/env bash
# Runs the event-path benchmarks of the linux-x64 build and prints their
# tables: one key event through the Windows build's paths (host build) and
# the X11 build's Xt and AWT paths, each beside the floor (the same handler
# called through a bare CallVoidMethod with a cached method id), and the
# AWT's own dispatch of key events with and without the library (a Java
# harness). The X11 programs run under an Xvfb of their own.
#
# Usage: scripts/bench.sh [REPETITIONS]    CPU time, median and minimum of
#                                          REPETITIONS (default 9) runs
#        scripts/bench.sh --instructions   instructions per event of the
#                                          native paths, counted by callgrind
#                                          (repeatable where time is noisy)
# Builds what it runs in build/linux-x64 (or in the configured build folder
# that STROKELINK_BENCH_BUILD names) first, and keeps the full output of
# each program in its bench-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=time
if [ "${1:-}" = "--instructions" ]; then
  mode=instructions
  shift
fi
repetitions=${1:-9}
build=$(realpath -m "${STROKELINK_BENCH_BUILD:-build/linux-x64}")

if [ -z "${STROKELINK_BENCH_BUILD:-}" ]; then
  cmake --preset linux-x64 >/dev/null
fi
cmake --build "$build" --target win32_event_bench x11_event_bench strokelink \
  strokelink_awt_dispatch_bench >/dev/null
jdk=$(sed -n 's/^STROKELINK_JDK:[A-Z]*=//p' "$build/CMakeCache.txt")
win32_bench=$build/win32/bench/win32_event_bench
x11_bench=$build/x11/bench/x11_event_bench
with_xvfb=tests/support/with-xvfb.sh
logs=$build/bench-logs
mkdir -p "$logs"

if [ "$mode" = time ]; then
  # Repetitions in random order, so that a slow spell of the machine spreads
  # over all benchmarks instead of landing on one.
  flags=(--benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true)
  # The table each program ends with starts at its title line.
  table() { sed -n '/^\(Windows build\|X11 build\|AWT path\)/,$p' "$1"; }

  "$win32_bench" "${flags[@]}" >"$logs/win32_event_bench.txt" 2>&1
  table "$logs/win32_event_bench.txt"
  echo
  "$with_xvfb" "$x11_bench" "${flags[@]}" >"$logs/x11_event_bench.txt" 2>&1
  table "$logs/x11_event_bench.txt"
  echo
  "$with_xvfb" "$jdk/bin/java" \
    -cp "$build/x11/bench/strokelink_awt_dispatch_bench.jar:$build/common/bench/strokelink_bench_handlers.jar" \
    --add-opens java.desktop/java.awt.event=ALL-UNNAMED \
    -Dstrokelink.library="$build/x11/libstrokelink.so" \
    strokelink.bench.AwtDispatchBench >"$logs/awt_dispatch_bench.txt" 2>&1
  table "$logs/awt_dispatch_bench.txt"
  exit 0
fi

# Instructions per event: each benchmark alone under callgrind, the cost of
# the calls its timed loop makes (the call site with the most calls) over
# their number. min_time is Google Benchmark's, under callgrind.
declare -A counted events
min_time=0.2
count() { # NAME PROGRAM FUNCTION [with-xvfb]
  local name=$1 program=$2 function=$3 out figures
  out=$logs/callgrind.${name//[\/:]/_}.$min_time.out
  local run=(valgrind --tool=callgrind --smc-check=all-non-file --callgrind-out-file="$out"
             "$program" --benchmark_filter="^$name\$" --benchmark_min_time="$min_time")
  if [ "${4:-}" = with-xvfb ]; then run=("$with_xvfb" "${run[@]}"); fi
  "${run[@]}" >"$out.log" 2>&1
  figures=$(callgrind_annotate --tree=caller --inclusive=yes "$out" | awk -v callee="$function" '
    /^ *[0-9,]+ .*  < / { arcs[n++] = $0; next }
    /^ *[0-9,]+ .*  \* / {
      if (index($0, callee) && !best) {
        for (i = 0; i < n; i++) {
          split(arcs[i], fields, " ")
          cost = fields[1]; gsub(",", "", cost)
          match(arcs[i], /\([0-9,]+x\)/)
          calls = substr(arcs[i], RSTART + 1, RLENGTH - 3); gsub(",", "", calls)
          if (calls + 0 > best) { best = calls + 0; perCall = cost / calls }
        }
      }
    }
    { n = 0 }
    END { if (best) printf "%.0f %d\n", perCall, best }')
  if [ -z "$figures" ]; then
    echo "bench: no calls of $function counted for $name (see $out.log)" >&2
    exit 1
  fi
  counted[$name]=${figures% *}
  events[$name]=${figures#* }
}
row() { # LABEL NAME [MINUS-NAME]
  local value=${counted[$2]}
  if [ -n "${3:-}" ]; then value=$((value - counted[$3])); fi
  awk -v label="$1" -v value="$value" -v floor="$floor" \
    'BEGIN { printf "%-62s %12d %8.2f\n", label, value, value / floor }'
}
header() { printf '\n%s (instructions per key event, callgrind)\n%-62s %12s %8s\n' "$1" "" \
  instructions "x floor"; }

for name in floor windows/window_proc/registrations:1 windows/window_proc/registrations:100; do
  function=:keyWindowProc\(
  [ "$name" = floor ] && function=JNIEnv_::CallVoidMethod\(
  count "$name" "$win32_bench" "$function"
done
for name in windows/awt_event/registrations:1 windows/awt_event/registrations:100; do
  count "$name" "$win32_bench" :onAwtKeyEvent\(
done
floor=${counted[floor]}
header "Windows build (host, Win32 stand-in)"
row "floor: CallVoidMethod, cached method id" floor
row "keyWindowProc, 1 registration" windows/window_proc/registrations:1
row "keyWindowProc, 100 registrations (the window last)" windows/window_proc/registrations:100
row "  table scan of 99 entries (100 minus 1)" windows/window_proc/registrations:100 \
  windows/window_proc/registrations:1
row "onAwtKeyEvent (KeyEvent with MSG), 1 registration" windows/awt_event/registrations:1
row "onAwtKeyEvent (KeyEvent with MSG), 100 registrations" windows/awt_event/registrations:100
# The same path over many more events: whatever grew with the events
# delivered would raise the figure.
short_run=${events[windows/window_proc/registrations:1]}
min_time=4
count windows/window_proc/registrations:1 "$win32_bench" :keyWindowProc\(
min_time=0.2
row "keyWindowProc, 1 registration, over ${events[windows/window_proc/registrations:1]} events \
(above: $short_run)" windows/window_proc/registrations:1

count floor "$x11_bench" JNIEnv_::CallVoidMethod\( with-xvfb
for name in x11/xt_dispatch_alone x11/xt_dispatch/registrations:1 \
            x11/xt_dispatch/registrations:100; do
  count "$name" "$x11_bench" :XtDispatchEvent with-xvfb
done
for name in x11/awt_event/registrations:1 x11/awt_event/registrations:100; do
  count "$name" "$x11_bench" :onAwtKeyEvent\( with-xvfb
done
floor=${counted[floor]}
header "X11 build (Xt and AWT paths)"
row "floor: CallVoidMethod, cached method id" floor
row "XtDispatchEvent to a widget without the library" x11/xt_dispatch_alone
row "XtDispatchEvent to a registered widget, 1 registration" x11/xt_dispatch/registrations:1
row "  library's share (registered minus without)" x11/xt_dispatch/registrations:1 \
  x11/xt_dispatch_alone
row "XtDispatchEvent to a registered widget, 100 registrations" \
  x11/xt_dispatch/registrations:100
row "  library's share (registered minus without)" x11/xt_dispatch/registrations:100 \
  x11/xt_dispatch_alone
row "onAwtKeyEvent (KeyEvent with rawCode), 1 registration" x11/awt_event/registrations:1
row "onAwtKeyEvent (KeyEvent with rawCode), 100 registrations" x11/awt_event/registrations:100
short_run=${events[x11/xt_dispatch/registrations:1]}
min_time=4
count x11/xt_dispatch/registrations:1 "$x11_bench" :XtDispatchEvent with-xvfb
min_time=0.2
row "XtDispatchEvent to a registered widget, 1 registration, over \
${events[x11/xt_dispatch/registrations:1]} events (above: $short_run)" x11/xt_dispatch/registrations:1
