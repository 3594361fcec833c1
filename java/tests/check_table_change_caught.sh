#!/usr/bin/env bash
# The table check catches a changed row: a copy of a kept table with the
# first row matching PATTERN changed by the sed expression EDIT must fail
# generate_table.sh --check, with that row in the diff it shows.
# Usage: check_table_change_caught.sh PATTERN EDIT GENERATE_TABLE JAVA TABLE KEPT_FILE [SOURCES...]
set -uo pipefail
pattern=$1 edit=$2 generate_table=$3 java=$4 table=$5 kept=$6
shift 6
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
changed="$scratch/$table.java"
line=$(grep -n -m 1 -e "$pattern" "$kept" | cut -d: -f1)
if [ -z "$line" ]; then
  echo "check_table_change_caught: no row of $kept matches $pattern" >&2
  exit 1
fi
sed "${line}${edit}" "$kept" >"$changed"
row=$(sed -n "${line}p" "$changed")
if cmp -s "$kept" "$changed"; then
  echo "check_table_change_caught: the edit changed nothing" >&2
  exit 1
fi
"$generate_table" --check "$java" "$table" "$changed" "$@" >"$scratch/out" 2>&1
status=$?
cat "$scratch/out"
if [ "$status" -eq 0 ]; then
  echo "check_table_change_caught: the changed row was not caught: $row" >&2
  exit 1
fi
if ! grep -qxF -- "-$row" "$scratch/out"; then
  echo "check_table_change_caught: the diff does not show the changed row: $row" >&2
  exit 1
fi
echo "check_table_change_caught: caught: $row"
