#!/usr/bin/env bash
# The jar's loader where java.io.tmpdir is mounted noexec: the library cannot
# be loaded from there, and the error names the folder, the system's reason
# and the property that names another folder; with that property pointing
# at a folder that allows it, the library loads from there. Needs a tmpfs
# mount (root); without one the test is skipped (exit 77).
# Usage: check_noexec_folder.sh JAVA CLASS_PATH
set -uo pipefail
java=$1 class_path=$2
scratch=$(mktemp -d)
noexec="$scratch/noexec"
mkdir -p "$noexec" "$scratch/exec"
cleanup() {
  umount "$noexec" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
if ! mount -t tmpfs -o noexec,size=16m tmpfs "$noexec" 2>/dev/null; then
  echo "check_noexec_folder: cannot mount a noexec tmpfs here: skipped"
  exit 77
fi
run() {
  timeout 60 "$java" -Djava.awt.headless=true -Djava.io.tmpdir="$noexec" -XX:-UsePerfData \
    -cp "$class_path" "$@" wyvra.gui.tessel.keyboard.LoadReport
}
failed=0
expect() {
  if [[ "$2" == *"$3"* ]]; then
    echo "check_noexec_folder: $1: has \"$3\""
  else
    echo "check_noexec_folder: $1: no \"$3\" in: $2" >&2
    failed=1
  fi
}

out=$(run 2>&1)
status=$?
echo "$out"
[ "$status" = 1 ] || { echo "check_noexec_folder: exit status $status, not 1" >&2; failed=1; }
folder="$noexec/strokelink-$(id -un)"
expect "the error" "$out" "failed: strokelink: could not load $folder/libstrokelink-"
expect "the error" "$out" "(extracted into $folder)"
expect "the reason" "$out" "failed to map segment from shared object"
expect "the way out" "$out" "the system property strokelink.extractDir names another folder"

out=$(run -Dstrokelink.extractDir="$scratch/exec/strokelink" 2>&1)
status=$?
echo "$out"
[ "$status" = 0 ] || { echo "check_noexec_folder: exit status $status with the property" >&2; failed=1; }
expect "with the property" "$out" "loaded: $scratch/exec/strokelink/libstrokelink-"
exit "$failed"
