#!/usr/bin/env bash
# Runs the application-life fuzzer (x11/tests/java/strokelink/x11test/
# AppLifeFuzzer.java) of the linux-x64 build seed after seed, for as long as
# asked, with the very command of its CI test (x11_app_life_fuzz.seed1) but
# the seed; stops at the first failing seed and prints it, its output and how
# to run it again.
#
# Usage: scripts/fuzz-app-life.sh [--minutes N] [--first-seed S]
#          N minutes (default 30) of seeds S, S+1, ... (default: from the time)
#        scripts/fuzz-app-life.sh --seed S
#          the one seed S, as a failure printed it
# Builds build/linux-x64 first; each seed's output goes to
# build/linux-x64/app-life-fuzz/seed-S.log.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=30
first=$(( $(date +%s) % 1000000 ))
only=
while [ $# -gt 0 ]; do
  case $1 in
    --minutes) minutes=$2; shift 2 ;;
    --first-seed) first=$2; shift 2 ;;
    --seed) only=$2; shift 2 ;;
    *) echo "usage: $0 [--minutes N] [--first-seed S] | --seed S" >&2; exit 2 ;;
  esac
done

build=build/linux-x64
cmake --preset linux-x64 >/dev/null
cmake --build --preset linux-x64 -j2 >/dev/null
# The CI test's command, word by word (ctest prints each word quoted).
line=$(ctest --test-dir "$build" -N -V -R '^x11_app_life_fuzz\.seed1$' | sed -n 's/^.*Test command: //p')
[ -n "$line" ] || { echo "fuzz-app-life: no x11_app_life_fuzz.seed1 test in $build" >&2; exit 1; }
eval "command=($line)"
logs=$build/app-life-fuzz
mkdir -p "$logs"

run_seed() {
  local seed=$1 log=$logs/seed-$1.log
  local words=()
  for word in "${command[@]}"; do
    words+=("${word/#-Dstrokelink.seed=*/-Dstrokelink.seed=$seed}")
  done
  if (cd "$build/x11/tests" && "${words[@]}") >"$log" 2>&1; then
    return 0
  fi
  echo "fuzz-app-life: seed $seed FAILED (full output: $log):"
  grep -vE '^[[:space:]]+(at |- locked)' "$log" | head -n 60
  echo "run it again: scripts/fuzz-app-life.sh --seed $seed"
  return 1
}

if [ -n "$only" ]; then
  run_seed "$only" && echo "fuzz-app-life: seed $only passed"
  exit
fi
deadline=$(( $(date +%s) + 60 * minutes ))
seed=$first
while [ "$(date +%s)" -lt "$deadline" ]; do
  run_seed "$seed" || exit 1
  seed=$((seed + 1))
done
echo "fuzz-app-life: seeds $first to $((seed - 1)) passed ($minutes min)"
