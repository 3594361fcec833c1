#!/usr/bin/env bash
# Reads strokelink.dll's headers, export table and import table with objdump
# and checks what a Java VM and the Windows loader will see:
#   - the machine type (PE32 i386 or PE32+ x86-64);
#   - exactly the two entry points, under the names the VM looks up;
#   - imports from user32.dll, kernel32.dll and the C runtime only: no Java
#     runtime library (JAWT_GetAWT is taken at run time, under either name a
#     runtime's jawt.dll exports, which the DLL must carry as strings);
#   - the AWT key hook's class file (Java 8) carried in the DLL.
# Usage: check-dll-tables.sh OBJDUMP DLL x86|x64
set -euo pipefail
objdump=$1 dll=$2 arch=$3

case "$arch" in
  x86)
    format=pei-i386 magic=010b prefix=_ suffix=@16 ;;
  x64)
    format=pei-x86-64 magic=020b prefix= suffix= ;;
  *)
    echo "unknown architecture: $arch" >&2
    exit 2 ;;
esac
class=Java_wyvra_gui_tessel_keyboard_NativeLibrary
expected_exports=$(printf '%s\n' \
  "${prefix}${class}_registerKeyEventHandler${suffix}" \
  "${prefix}${class}_unregisterKeyEventHandler${suffix}" | sort)

headers=$("$objdump" -p "$dll")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

actual_format=$("$objdump" -f "$dll" | sed -n 's/.*file format \(.*\)$/\1/p')
echo "format: $actual_format"
[ "$actual_format" = "$format" ] || fail "file format is '$actual_format', expected '$format'"
actual_magic=$(awk '$1 == "Magic" { print $2; exit }' <<<"$headers")
echo "optional header magic: $actual_magic"
[ "$actual_magic" = "$magic" ] || fail "optional header magic is '$actual_magic', expected '$magic'"

# Lines "[   n] name" of the export name table.
exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { in_table = 1; next }
               in_table && /^[[:space:]]*$/ { in_table = 0 }
               in_table { print $NF }' <<<"$headers" | sort)
echo "exports:"
sed 's/^/  /' <<<"$exports"
[ "$exports" = "$expected_exports" ] || fail "exports differ from: $(echo $expected_exports)"

# "DLL Name: x" starts a block of "vma hint name" lines for that DLL.
imports=$(awk '/DLL Name:/ { dll = tolower($3); print dll; next }
               dll != "" && /^[[:space:]]*$/ { dll = "" }
               dll != "" && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print dll " " $3 }' <<<"$headers")
dlls=$(awk 'NF == 1' <<<"$imports" | sort -u)
echo "imported DLLs:"
sed 's/^/  /' <<<"$dlls"
for needed in user32.dll kernel32.dll; do
  grep -qx "$needed" <<<"$dlls" || fail "does not import $needed"
done
while read -r name; do
  case "$name" in
    user32.dll | kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
    *) fail "imports $name (only user32, kernel32 and the C runtime are allowed)" ;;
  esac
done <<<"$dlls"

# The run-time binding looks the interface library and its function up by
# name: the names must be in the DLL (jawt.dll as a UTF-16 string).
for name in JAWT_GetAWT _JAWT_GetAWT@8; do
  if LC_ALL=C grep -qa "$name" "$dll"; then
    echo "names $name for the run-time lookup"
  else
    fail "does not carry the name $name for the run-time lookup"
  fi
done
if LC_ALL=C grep -qaP 'j\x00a\x00w\x00t\x00\.\x00d\x00l\x00l\x00' "$dll"; then
  echo "names jawt.dll for the run-time lookup"
else
  fail "does not carry the name jawt.dll for the run-time lookup"
fi

# The class file starts with its magic and version (major 52: Java 8) and
# names its own class.
if LC_ALL=C grep -qaP '\xca\xfe\xba\xbe\x00\x00\x00\x34' "$dll" &&
  LC_ALL=C grep -qa 'wyvra/gui/tessel/keyboard/AwtKeyHook' "$dll"; then
  echo "carries the AwtKeyHook class file (Java 8)"
else
  fail "does not carry the AwtKeyHook class file"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for $dll"
  exit 1
fi
echo "all checks passed for $dll"
