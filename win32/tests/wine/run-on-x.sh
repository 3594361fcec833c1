#!/bin/sh
# Runs a program of the build machine for a Windows test program under Wine,
# which starts Unix programs but gives it no process to wait for: the exit
# status is written to STATUS once the program has ended.
#   run-on-x.sh STATUS PROGRAM ARGS...
status=$1
shift
"$@"
code=$?
echo "$code" >"$status.part" && mv "$status.part" "$status"
