#!/usr/bin/env bash
# Configures the JDK lookup (cmake/jdk.cmake) with JAVA_HOME given in several
# ways and checks which JDK it takes, or that it stops with a message saying
# what to install. Usage: check_jdk_lookup.sh HOST_JDK OTHER_JDK
# (two different JDKs, e.g. Debian's amd64 one, the default, and its i386 one).
set -uo pipefail
host_jdk=$1 other_jdk=$2
project=$(dirname "$0")/jdk_project
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A JDK with the JNI headers but without the AWT native interface.
headless=$scratch/headless-jdk
mkdir -p "$headless/include/linux" "$headless/lib/server"
cp "$host_jdk/include/jni.h" "$headless/include/"
cp "$host_jdk/include/linux/jni_md.h" "$headless/include/linux/"

# name | build folder | environment JAVA_HOME | -DJAVA_HOME | expected: "JDK <dir>" or "error <text>"
# A build folder named twice is configured again: its cache holds the JDK found before.
cases=(
  "no JAVA_HOME: the default|default||-|JDK $host_jdk"
  "environment JAVA_HOME|environment|$other_jdk|-|JDK $other_jdk"
  "CMake JAVA_HOME over the environment's|both|$host_jdk|$other_jdk|JDK $other_jdk"
  "JAVA_HOME named anew, same build folder|both||$host_jdk|JDK $host_jdk"
  "JAVA_HOME not a directory|missing||/nonexistent/jdk|error is not a directory: install openjdk-17-jdk"
  "JDK without AWT|headless||$headless|error has no AWT native interface (jawt.h and libjawt.so): install openjdk-17-jdk"
)

passed=0 failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name folder environment cache expected <<<"$entry"
  args=(-S "$project" -B "$scratch/build-$folder")
  [ "$cache" != - ] && args+=("-DJAVA_HOME=$cache")
  if [ -n "$environment" ]; then
    output=$(env JAVA_HOME="$environment" cmake "${args[@]}" 2>&1)
  else
    output=$(env -u JAVA_HOME cmake "${args[@]}" 2>&1)
  fi
  status=$?
  flat=$(tr -s ' \n' ' ' <<<"$output")
  case $expected in
    JDK\ *) want="-- JDK: ${expected#JDK }; javac:"; ok=$([ $status -eq 0 ] && echo 1) ;;
    error\ *) want="${expected#error }"; ok=$([ $status -ne 0 ] && echo 1) ;;
  esac
  if [ "$ok" = 1 ] && [[ $flat == *"$want"* ]]; then
    echo "PASS $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name: exit status $status, expected \"$want\" in:"
    echo "$output" | tail -n 15
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
