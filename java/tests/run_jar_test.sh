#!/usr/bin/env bash
# Runs a Java test program with java.io.tmpdir in a scratch folder of its own
# and fails it when the VM leaves anything there but the one copy of the
# library the jar's loader keeps for later runs (strokelink-USER/
# libstrokelink-HASH.so). With --twice the program runs twice in the same
# folder, and the second run must find that copy and leave it as it was: the
# same file, not written again. The program runs through run_java_test.sh
# (-Xcheck:jni, no JNI warnings allowed); with --without-jni-check it runs as
# it is, within the time limit.
# Usage: run_jar_test.sh [--without-jni-check] [--twice] RUN_JAVA_TEST JAVA TIMEOUT_SECONDS VM_ARGS... MAIN [ARGS...]
set -uo pipefail
jni_check=1 runs=1
while true; do
  case "${1:-}" in
    --without-jni-check) jni_check=0; shift ;;
    --twice) runs=2; shift ;;
    *) break ;;
  esac
done
run_java_test=$1 java=$2 timeout_seconds=$3
shift 3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
vm_options=(-Djava.io.tmpdir="$scratch" -XX:-UsePerfData)

# The copy kept in the scratch folder, with its inode and time; "" for none.
kept_copy() {
  find "$scratch" -mindepth 2 -maxdepth 2 -path "$scratch/strokelink-*/libstrokelink-*.so" \
    -regex '.*/libstrokelink-[0-9a-f]*\.so' -printf '%p inode %i, modified %T@\n'
}

status=0
first=""
for run in $(seq "$runs"); do
  if [ "$jni_check" = 1 ]; then
    "$run_java_test" "$java" "$timeout_seconds" - "${vm_options[@]}" "$@"
  else
    timeout --kill-after=10 "$timeout_seconds" "$java" "${vm_options[@]}" "$@"
  fi
  ran=$?
  [ "$ran" -ne 0 ] && status=$ran
  kept=$(kept_copy)
  left=$(find "$scratch" -mindepth 1 ! -path "$scratch/strokelink-*" ; \
         find "$scratch" -mindepth 2 -path "$scratch/strokelink-*" \
           ! -path "${kept%% inode *}")
  if [ -n "$left" ]; then
    echo "run_jar_test: run $run left in java.io.tmpdir besides the kept copy:" >&2
    echo "$left" >&2
    status=1
  fi
  if [ "$run" = 1 ]; then
    first=$kept
  elif [ -z "$first" ] || [ "$kept" != "$first" ]; then
    echo "run_jar_test: the first run kept <$first>, the second <$kept>: not the same copy" >&2
    status=1
  else
    echo "run_jar_test: both runs loaded the one copy: $kept"
  fi
done
exit "$status"
