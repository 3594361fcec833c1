#!/usr/bin/env bash
# Checks the jars built beside strokelink.jar: strokelink-sources.jar has the
# source of every class strokelink.jar carries, and strokelink-javadoc.jar
# documents the public classes and only those.
# Usage: check_extra_jars.sh JAR_TOOL STROKELINK_JAR SOURCES_JAR JAVADOC_JAR
set -uo pipefail
jar_tool=$1 jar=$2 sources=$3 javadoc=$4
package=wyvra/gui/tessel/keyboard
failed=0
fail() { echo "check_extra_jars: $*" >&2; failed=1; }

classes=$("$jar_tool" --list --file "$jar" | grep -E "^$package/[A-Za-z0-9]+\.class$") ||
  fail "$jar has no classes"
source_files=$("$jar_tool" --list --file "$sources")
for class in $classes; do
  grep -qx "${class%.class}.java" <<<"$source_files" || fail "$sources lacks ${class%.class}.java"
done
echo "sources: $(wc -w <<<"$classes") classes, each with its source"

pages=$("$jar_tool" --list --file "$javadoc")
for page in index.html "$package/NativeLibrary.html" "$package/KeyNames.html" \
            "$package/KeyCodes.html" "$package/KeyMonitor.html"; do
  grep -qx "$page" <<<"$pages" || fail "$javadoc lacks $page"
done
# Classes the package keeps to itself have no page.
for internal in NativeLoader KeyView KeyLog Pc105Layout KeyCodeTable KeyNumberings; do
  grep -qx "$package/$internal.html" <<<"$pages" && fail "$javadoc documents $internal"
done
echo "javadoc: $(grep -c "^$package/.*\.html$" <<<"$pages") pages in the package"
exit "$failed"
