#!/usr/bin/env bash
# Makes one of the jar's generated tables from its sources, the installed
# xkb-data compiled by xkbcomp and, for KeyCodeTable, the kernel's key names
# and HID keyboard table:
#   Pc105Layout   the key monitor's keyboard, xkb-data's pc(pc105) geometry
#   KeyCodeTable  each code in the other numberings (KeyCodes)
# The tables are kept in java/keyboard/generated/ and compiled as they are;
# with --check the table is made in a scratch folder and compared with the
# kept one, and any difference fails, shown as a diff.
# Usage: generate_table.sh [--check] JAVA TABLE FILE [HID_INPUT_C INPUT_EVENT_CODES_H]
#   FILE: where to write the table, or with --check the kept table.
set -euo pipefail
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
java=$1 table=$2 file=$3
here=$(cd "$(dirname "$0")" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out="$file"
[ "$check" = 1 ] && out="$scratch/$table.java"

case "$table" in
  Pc105Layout)
    xkbcomp -w 0 -xkb "$here/pc105.xkb" -o "$scratch/pc105.xkb"
    "$java" "$here/GenerateKeyboardLayout.java" "$scratch/pc105.xkb" "$out" Pc105Layout
    ;;
  KeyCodeTable)
    hid_input=$4 input_event_codes=$5
    for source in "$hid_input" "$input_event_codes"; do
      if [ ! -f "$source" ]; then
        echo "generate_table: $source is missing (the kernel's source and headers:" \
             "./scripts/setup.sh --for-tests)" >&2
        exit 1
      fi
    done
    xkbcomp -w 0 -xkb "$here/xfree86-keycodes.xkb" -o "$scratch/xfree86.xkb"
    xkbcomp -w 0 -xkb "$here/evdev-keycodes.xkb" -o "$scratch/evdev.xkb"
    "$java" "$here/GenerateKeyCodes.java" "$scratch/xfree86.xkb" "$scratch/evdev.xkb" \
      "$input_event_codes" "$hid_input" "$out"
    ;;
  *)
    echo "generate_table: no table named $table" >&2
    exit 2
    ;;
esac

if [ "$check" = 1 ]; then
  if ! diff -u "$file" "$out"; then
    echo "generate_table: $file differs from what its sources give (above, - kept, + made);" \
         "remake it: cmake --build --preset java --target strokelink_generated_tables" >&2
    exit 1
  fi
  echo "generate_table: $file is what its sources give"
fi
