#!/usr/bin/env bash
# Fetches the Java runtimes the jar's end-to-end tests run on besides the
# machine's own JDK 17: Debian's OpenJDK 8 (sid), 11 (bullseye) and 21
# (trixie), and 25 (trixie) when the machine has no 64-bit JDK 25 (Temurin's,
# say). They are unpacked from Debian's packages, not installed: the
# machine's package set stays as it is. 8, 21 and 25 need a newer C library
# than Debian 12's; sid's libc6, libstdc++6 and libgcc-s1 are unpacked beside
# them, and their java launcher is pointed at that library's loader and
# folder (patchelf: program interpreter and run path), so that the programs
# it starts (xkb_type, xdotool) still run on the machine's own library.
#
# Each runtime lands in $STROKELINK_JDK_CACHE (default
# /var/cache/unpacked-jdks), and its home is linked as jvm/<name> there,
# where java/tests/test_jdks.cmake looks. That path must not name the
# library: tests tell its copies in a process by "strokelink" in their path.
# Packages come through apt-get with a package list and state of this cache's
# own, from the mirror the machine's apt uses. Idempotent: a runtime already
# unpacked is kept, without network.
# Usage (as root, from setup.sh --for-tests): fetch_jdks.sh
set -euo pipefail

cache=${STROKELINK_JDK_CACHE:-/var/cache/unpacked-jdks}
mkdir -p "$cache/jvm"

# The Debian mirror the machine's apt is set up with.
mirror() {
  local uri
  uri=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
        grep -v security | head -n 1 || true)
  if [ -z "$uri" ]; then
    uri=$(sed -n 's/^deb \(\[[^]]*\] \)\?\(http[^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null |
          grep -v security | head -n 1 || true)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

apt_dir="$cache/apt"
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State=$apt_dir/state" -o "Dir::State::status=$apt_dir/status"
  -o "Dir::Cache=$apt_dir/cache" -o "APT::Architectures=amd64" -o "Acquire::Languages=none"
  -o "APT::Sandbox::User=root" -q
)
apt_ready=0
# Reads the package lists of sid, trixie and bullseye into the cache's own state, once a run.
private_apt() {
  [ "$apt_ready" = 1 ] && return
  mkdir -p "$apt_dir/parts" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
  touch "$apt_dir/status"
  local uri suite
  uri=$(mirror)
  : >"$apt_dir/sources.list"
  for suite in sid trixie bullseye; do
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" \
      >>"$apt_dir/sources.list"
  done
  echo "fetch_jdks: reading the package lists of sid, trixie and bullseye from $uri"
  apt-get "${apt_options[@]}" update >/dev/null
  apt_ready=1
}

# Unpacks PACKAGE/SUITE... into folder NAME of the cache, unless done before.
unpack() {
  local name=$1 package link target
  shift
  [ -e "$cache/$name/.unpacked" ] && return
  private_apt
  rm -rf "$cache/$name" "$cache/$name.debs"
  mkdir -p "$cache/$name.debs"
  (cd "$cache/$name.debs" && apt-get "${apt_options[@]}" download "$@" >/dev/null)
  mkdir -p "$cache/$name"
  for package in "$cache/$name.debs"/*.deb; do
    dpkg -x "$package" "$cache/$name"
  done
  # The packages link their configuration to /etc; point those links into the unpacked tree.
  find "$cache/$name" -type l -lname '/*' | while read -r link; do
    target=$(readlink "$link")
    if [ -e "$cache/$name$target" ]; then
      ln -sfn "$cache/$name$target" "$link"
    fi
  done
  (cd "$cache/$name.debs" && ls) >"$cache/$name/.unpacked"
  rm -rf "$cache/$name.debs"
}

newer_libc="$cache/libc-sid/usr/lib/x86_64-linux-gnu"

# Points a program of a runtime at the newer C library, unless done before.
use_newer_libc() {
  if [ "$(patchelf --print-interpreter "$1")" != "$newer_libc/ld-linux-x86-64.so.2" ]; then
    patchelf --set-interpreter "$newer_libc/ld-linux-x86-64.so.2" --force-rpath \
      --set-rpath "$(patchelf --print-rpath "$1"):$newer_libc" "$1"
  fi
}

# A runtime of Debian release SUITE: unpacks openjdk-VERSION-jre(-headless),
# points its programs (the launcher, and the helper that starts processes)
# at the newer C library when asked, links its home.
jdk() {
  local version=$1 suite=$2 libc=$3 name home program
  name=java-$version-openjdk-amd64
  unpack "jdk-$version" "openjdk-$version-jre-headless/$suite" "openjdk-$version-jre/$suite"
  home="$cache/jdk-$version/usr/lib/jvm/$name"
  if [ "$libc" = newer ]; then
    unpack libc-sid libc6/sid libstdc++6/sid libgcc-s1/sid
    for program in "$home/bin/java" "$home/jre/bin/java" "$home/lib/jspawnhelper" \
                   "$home/jre/lib/amd64/jspawnhelper"; do
      if [ -f "$program" ] && [ ! -L "$program" ]; then
        use_newer_libc "$program"
      fi
    done
  fi
  ln -sfn "$home" "$cache/jvm/$name"
  echo "fetch_jdks: JDK $version: $("$home/bin/java" -version 2>&1 | head -n 1) at $home"
}

# A 64-bit JDK of that feature version with AWT among the machine's own.
installed_jdk() {
  local release
  for release in /usr/lib/jvm/*/release; do
    if grep -q "^JAVA_VERSION=\"$1[.\"]" "$release" && grep -q '^OS_ARCH="\(x86_64\|amd64\)"' "$release" &&
       [ -e "$(dirname "$release")/lib/libawt_xawt.so" ]; then
      return 0
    fi
  done
  return 1
}

jdk 8 sid newer
jdk 11 bullseye own
jdk 21 trixie newer
if installed_jdk 25; then
  rm -f "$cache/jvm/java-25-openjdk-amd64"
else
  jdk 25 trixie newer
fi
# The package lists are read again when a runtime is fetched next.
if [ "$apt_ready" = 1 ]; then
  rm -rf "$apt_dir"
fi
