#!/usr/bin/env bash
# Installs what is needed (for the tests too: the kernel's source, the other
# Java runtimes), builds every preset and runs all of its tests:
# host tests, Java VM tests under Xvfb, Windows tests under Wine, and the
# 32-bit Linux tests through qemu. The native presets are installed into
# out/<preset>/ as they are built: the java preset, last, packs them into the
# jar and tests it. Then the host tests again, built with AddressSanitizer,
# with UndefinedBehaviorSanitizer and (the concurrency tests and the JVM
# tests) with ThreadSanitizer, and each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --for-tests
status=0
for preset in linux-x64 windows-x64 windows-x86 linux-x86 java; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  cmake --install "build/$preset" --prefix "out/$preset" --strip >/dev/null
  ctest --preset "$preset" || status=1
done
for preset in linux-x64-asan linux-x64-ubsan linux-x64-tsan linux-x64-fuzz; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" || status=1
done
exit $status
