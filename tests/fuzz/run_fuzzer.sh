#!/usr/bin/env bash
# Runs a libFuzzer target for a bounded time, starting from the seed corpus,
# with a working corpus of its own that is thrown away afterwards. Any
# finding (a crash, a sanitizer report, a failed check, a hang) fails the
# run; libFuzzer keeps the input that caused it in ARTIFACT_DIR, from where
# `FUZZER ARTIFACT_DIR/crash-...` replays it.
# Usage: run_fuzzer.sh FUZZER SEED_DIR ARTIFACT_DIR SECONDS
set -euo pipefail
fuzzer=$1 seeds=$2 artifacts=$3 seconds=$4

if [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
  echo "run_fuzzer: no seeds in $seeds" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"
"$fuzzer" -max_total_time="$seconds" -max_len=1024 -timeout=10 -rss_limit_mb=2048 \
  -use_value_profile=1 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seeds"
