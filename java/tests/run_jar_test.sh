#!/usr/bin/env bash
# Runs a Java test program with java.io.tmpdir in a scratch folder of its own
# and fails it when anything is left there after the VM ended: the library
# the jar's loader extracts must be gone. The program runs through
# run_java_test.sh (-Xcheck:jni, no JNI warnings allowed); with
# --without-jni-check it runs as it is, within the time limit.
# Usage: run_jar_test.sh [--without-jni-check] RUN_JAVA_TEST JAVA TIMEOUT_SECONDS VM_ARGS... MAIN [ARGS...]
set -uo pipefail
jni_check=1
if [ "${1:-}" = "--without-jni-check" ]; then jni_check=0; shift; fi
run_java_test=$1 java=$2 timeout_seconds=$3
shift 3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
vm_options=(-Djava.io.tmpdir="$scratch" -XX:-UsePerfData)
if [ "$jni_check" = 1 ]; then
  "$run_java_test" "$java" "$timeout_seconds" - "${vm_options[@]}" "$@"
else
  timeout --kill-after=10 "$timeout_seconds" "$java" "${vm_options[@]}" "$@"
fi
status=$?
left=$(find "$scratch" -mindepth 1)
if [ -n "$left" ]; then
  echo "run_jar_test: left in java.io.tmpdir after the VM ended:" >&2
  echo "$left" >&2
  status=1
fi
exit "$status"
