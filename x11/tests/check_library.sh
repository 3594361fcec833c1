#!/usr/bin/env bash
# Checks what libstrokelink.so shows the dynamic linker: it exports the two
# JNI entry points and the unload hook (which gives back what the library
# put into Xlib) and nothing else (no load hook), needs exactly
# Xlib (for the server's key names) and the C library (no Java runtime
# library, which a VM started by another program could not find; no C++
# runtime, no Xt), asks the dynamic linker for no symbol of the Java runtime
# or Xt (both are taken at run time), runs no static initializer of its own
# at load, carries no search path, is bound at load time and carries the AWT
# key hook's class file (Java 8).
# Usage: check_library.sh LIBRARY
set -euo pipefail
library=$1
status=0

exports=$(nm -D --defined-only "$library" | awk '{print $3}' | sort)
expected_exports=$(printf '%s\n' \
  Java_wyvra_gui_tessel_keyboard_NativeLibrary_registerKeyEventHandler \
  Java_wyvra_gui_tessel_keyboard_NativeLibrary_unregisterKeyEventHandler \
  JNI_OnUnload | sort)
if [ "$exports" != "$expected_exports" ]; then
  echo "exported symbols differ:"; diff <(echo "$expected_exports") <(echo "$exports") || true
  status=1
fi

needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort)
expected_needed=$(printf '%s\n' libX11.so.6 libc.so.6 | sort)
if [ "$needed" != "$expected_needed" ]; then
  echo "needed libraries differ:"; diff <(echo "$expected_needed") <(echo "$needed") || true
  status=1
fi

# Symbols of the Java runtime (JAWT, libjava, libawt) and of Xt, which only a
# run-time lookup may take.
runtime_symbols=$(nm -D --undefined-only "$library" | awk '{print $2}' |
  grep -E '^(JAWT_|JNU_|jvm$|JNI_|Xt)' || true)
if [ -n "$runtime_symbols" ]; then
  echo "asks the dynamic linker for: $(echo $runtime_symbols)"
  status=1
fi

# The compiler's initializers of namespace-scope objects, by their symbols.
if ! nm "$library" >/dev/null 2>&1; then
  echo "the library has no symbol table to look for static initializers in"
  status=1
elif initializers=$(nm "$library" | grep -E '_GLOBAL__sub_I_|_GLOBAL__I_'); then
  echo "static initializers run at load: $(echo $initializers | awk '{print $NF}')"
  status=1
fi

if readelf -d "$library" | grep -E '\((RPATH|RUNPATH)\)'; then
  echo "the library carries a search path of the build machine"
  status=1
fi
if ! readelf -d "$library" | grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW'; then
  echo "the library is not bound at load time"
  status=1
fi

if ! { LC_ALL=C grep -qaP '\xca\xfe\xba\xbe\x00\x00\x00\x34' "$library" &&
  LC_ALL=C grep -qa 'wyvra/gui/tessel/keyboard/AwtKeyHook' "$library"; }; then
  echo "the library does not carry the AwtKeyHook class file"
  status=1
fi

echo "exports: $(echo $exports)"
echo "needed: $(echo $needed)"
exit $status
