#!/usr/bin/env bash
# Runs a test command on one JDK, or says that JDK is missing and exits 77,
# which the test's SKIP_RETURN_CODE makes a skip rather than a failure.
# Usage: on_jdk.sh FEATURE_VERSION JAVA_HOME|- COMMAND [ARGS...]
set -uo pipefail
version=$1 home=$2
shift 2
if [ "$home" = - ]; then
  echo "on_jdk: no 64-bit JDK $version with AWT found on this machine: skipped"
  exit 77
elif [ ! -x "$home/bin/java" ]; then
  echo "on_jdk: JDK $version is no longer at $home: skipped"
  exit 77
fi
echo "on_jdk: JDK $version at $home: $("$home/bin/java" -version 2>&1 | head -n 1)"
exec "$@"
