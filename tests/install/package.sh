#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages with scripts/package, unpacks each into a
# scratch root with dpkg -x, checks where their files land and what they
# depend on, starts the packaged program, builds a program against the
# development package, and runs lintian on all three.
# Usage: package.sh SOURCE_DIR SCRATCH_DIR
set -uo pipefail
source_dir=$1
scratch=$2
id=example.zelmark.TalvixMeters

. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

rm -rf "$scratch/out" "$scratch/root" "$scratch/roots" "$scratch/config"
mkdir -p "$scratch/out" "$scratch/roots"
if ! printed=$(PACKAGE_BUILD_DIR="$scratch/build" "$source_dir/scripts/package" "$scratch/out"); then
  echo "FAIL: scripts/package"
  exit 1
fi
version=$(sed -n 's/^project(TalvixMeters VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
packages=(liborvane1 liborvane-dev talvix-meters)
declare -A deb
for p in "${packages[@]}"; do
  deb[$p]=$scratch/out/${p}_${version}_${arch}.deb
  [ -f "${deb[$p]}" ] || { echo "FAIL: no ${p}_${version}_${arch}.deb; scripts/package printed: $printed"; exit 1; }
  echo "$printed" | grep -qx "${deb[$p]}" || fail "scripts/package did not print ${deb[$p]}"
done
[ "$(echo "$printed" | wc -l)" -eq 3 ] || fail "scripts/package printed more than the three packages: $printed"

field() { dpkg-deb -f "${deb[$1]}" "$2"; }
has_dep() { echo "$1" | tr ',' '\n' | grep -q "^ *$2\( \|$\)"; }
for p in "${packages[@]}"; do
  [ "$(field "$p" Package)" = "$p" ] || fail "$p: Package is '$(field "$p" Package)'"
  [ "$(field "$p" Version)" = "$version" ] || fail "$p: Version is '$(field "$p" Version)', not $version"
  [ "$(field "$p" Architecture)" = "$arch" ] || fail "$p: Architecture is '$(field "$p" Architecture)'"
  # No maintainer scripts at all: the library cache is the ldconfig trigger's.
  scripts=$(dpkg-deb --ctrl-tarfile "${deb[$p]}" | tar -t | grep -E '(pre|post)(inst|rm)$')
  [ -z "$scripts" ] || fail "$p has maintainer scripts: $scripts"
done
[ "$(field liborvane1 Section)" = libs ] || fail "liborvane1 is in section $(field liborvane1 Section)"
[ "$(field liborvane-dev Section)" = libdevel ] || fail "liborvane-dev is in section $(field liborvane-dev Section)"

# The program needs the library of exactly its version, the font from the
# package settings and the libraries dpkg-shlibdeps finds; the library only
# the C and C++ runtime; the headers the library of their version.
depends=$(field talvix-meters Depends)
for dep in liborvane1 fonts-dejavu-core libqt5widgets5 libqt5network5 libqt5gui5 libqt5core5a libc6 libstdc++6; do
  has_dep "$depends" "$dep" || fail "talvix-meters: Depends lacks $dep: $depends"
done
echo "$depends" | grep -q "liborvane1 (= $version)" || fail "talvix-meters: not tied to liborvane1 $version: $depends"
echo "$depends" | grep -qi designer && fail "talvix-meters: Depends pulls in Qt Designer: $depends"
lib_depends=$(field liborvane1 Depends)
has_dep "$lib_depends" libc6 || fail "liborvane1: Depends lacks libc6: $lib_depends"
echo "$lib_depends" | grep -q qt && fail "liborvane1 depends on Qt: $lib_depends"
[ "$(field liborvane-dev Depends)" = "liborvane1 (= $version)" ] ||
  fail "liborvane-dev: Depends is '$(field liborvane-dev Depends)'"

# Each package's files, unpacked on their own.
declare -A files=(
  [liborvane1]="usr/lib/$multiarch/liborvane.so.1.0.0 usr/lib/$multiarch/liborvane.so.1"
  [liborvane-dev]="usr/include/orvane.h usr/include/orvane_protocol.h usr/lib/$multiarch/liborvane.so
                   usr/lib/$multiarch/pkgconfig/orvane.pc"
  [talvix-meters]="usr/bin/talvix-meters usr/bin/console-sim usr/lib/$multiarch/talvix-meters/feeds.so
                   usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml
                   usr/share/man/man1/talvix-meters.1.gz usr/share/man/man1/console-sim.1.gz
                   usr/share/doc/talvix-meters/README
                   usr/share/doc/talvix-meters/examples/talvix-meters-autostart.desktop"
)
for p in "${packages[@]}"; do
  proot=$scratch/roots/$p
  dpkg -x "${deb[$p]}" "$proot" || { echo "FAIL: dpkg -x ${deb[$p]}"; exit 1; }
  dpkg -x "${deb[$p]}" "$scratch/root"
  for f in ${files[$p]} "usr/share/doc/$p/copyright" "usr/share/doc/$p/changelog.gz"; do
    # The name link in liborvane-dev dangles until liborvane1 is beside it.
    [ -e "$proot/$f" ] || [ -L "$proot/$f" ] || fail "/$f is not in $p"
  done
  # The copyright file in the machine-readable form, naming both licences.
  copyright=$proot/usr/share/doc/$p/copyright
  if [ -f "$copyright" ]; then
    head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "$p: the copyright file is not in the machine-readable format"
    for l in GPL-3.0+ LGPL-2.1+; do
      grep -qx "License: $l" "$copyright" || fail "$p: the copyright file lacks the licence $l"
    done
  fi
  changelog=$proot/usr/share/doc/$p/changelog.gz
  if [ -f "$changelog" ]; then
    logged=$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version)
    [ "$logged" = "$version" ] || fail "$p: the changelog's latest entry is $logged, the package $version"
  fi
  # Nothing outside /usr: no enabled autostart entry in /etc, no files of
  # the build tree, and no Designer plugin.
  stray=$(cd "$proot" && find . -type f -o -type l | grep -v '^\./usr/')
  [ -z "$stray" ] || fail "$p: files outside /usr: $stray"
  [ -z "$(find "$proot" -path '*designer*' -print -quit)" ] || fail "$p: the Designer plugin is in it"
done
for size in 16 32 48 64 128 256; do
  [ -f "$scratch/roots/talvix-meters/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" ] ||
    fail "icon ${size}x$size is not in talvix-meters"
done
[ -z "$(find "$scratch/roots/talvix-meters" -name 'liborvane*' -print -quit)" ] ||
  fail "talvix-meters holds a copy of the library"
[ "$(readlink "$scratch/roots/liborvane1/usr/lib/$multiarch/liborvane.so.1")" = liborvane.so.1.0.0 ] ||
  fail "no SONAME link /usr/lib/$multiarch/liborvane.so.1 in liborvane1"
control() { dpkg-deb --ctrl-tarfile "${deb[$1]}" | tar -xO "./$2" 2>/dev/null; }
control liborvane1 shlibs | grep -qx "liborvane 1 liborvane1 (>= $version)" || fail "no shlibs entry for liborvane 1"
control liborvane1 triggers | grep -qx 'activate-noawait ldconfig' || fail "no ldconfig trigger for the library"

# The installed README speaks of what is installed: every file it names is
# in the package, and it sends nobody to the source tree.
readme=$scratch/roots/talvix-meters/usr/share/doc/talvix-meters/README
if [ -f "$readme" ]; then
  for f in $(grep -o '/usr/[^ ,;:)]*[^ ,;:).]' "$readme" | sort -u); do
    [ -e "$scratch/roots/talvix-meters$f" ] || fail "the README names $f, which talvix-meters does not hold"
  done
  grep -nE 'scripts/|docs/|build/|\.png|tests/' "$readme" && fail "the README points into the source tree"
fi

# Installed in the system's library folder, the program needs no search path
# of its own, and a search path would be a fault in a Debian package.
bin=$scratch/root/usr/bin/talvix-meters
dynamic=$(readelf -d "$bin")
echo "$dynamic" | grep -q '(NEEDED).*\[liborvane.so.1\]' || fail "talvix-meters does not need liborvane.so.1"
echo "$dynamic" | grep -q 'R\(UN\)\?PATH' && fail "talvix-meters carries a search path: $(echo "$dynamic" | grep PATH)"
file -b "$bin" | grep -q 'stripped' && ! file -b "$bin" | grep -q 'not stripped' || fail "talvix-meters is not stripped"
# Nor does the feeds' module, which the program loads from its private folder.
module=$scratch/root/usr/lib/$multiarch/talvix-meters/feeds.so
readelf -d "$module" | grep -q 'R\(UN\)\?PATH' && fail "the feeds' module carries a search path"

# The packaged (stripped) program starts with the packaged library and stops
# cleanly; the library folder stands in for the system's.
mkdir -p "$scratch/config"
XDG_CONFIG_HOME=$scratch/config QT_QPA_PLATFORM=offscreen \
  LD_LIBRARY_PATH="$scratch/root/usr/lib/$multiarch" "$bin" >"$scratch/run.log" 2>&1 &
app=$!
sleep 2
if kill -0 "$app" 2>/dev/null; then
  kill -TERM "$app"
  wait "$app"
  status=$?
  [ "$status" -eq 0 ] || fail "the packaged talvix-meters ended with status $status on SIGTERM"
  [ -f "$scratch/config/Zelmark/Talvix Meters.conf" ] || fail "the packaged talvix-meters stored no settings"
else
  wait "$app"
  fail "the packaged talvix-meters did not keep running: $(cat "$scratch/run.log")"
fi

# A program of one's own builds against the development package alone (with
# the library it depends on), through pkg-config.
cat >"$scratch/uses-orvane.c" <<'PROGRAM'
#include <orvane.h>
#include <stdio.h>
int main(void) { puts(orvane_library_version(0)); return 0; }
PROGRAM
if flags=$(PKG_CONFIG_PATH="$scratch/root/usr/lib/$multiarch/pkgconfig" PKG_CONFIG_LIBDIR= \
  PKG_CONFIG_SYSROOT_DIR="$scratch/root" pkg-config --cflags --libs orvane); then
  # shellcheck disable=SC2086
  if cc -o "$scratch/uses-orvane" "$scratch/uses-orvane.c" $flags; then
    used=$(LD_LIBRARY_PATH="$scratch/root/usr/lib/$multiarch" "$scratch/uses-orvane")
    [ -n "$used" ] || fail "a program built against liborvane-dev printed no library version"
  else
    fail "a program does not build against liborvane-dev with: $flags"
  fi
else
  fail "pkg-config finds no orvane in liborvane-dev"
fi

# lintian with every tag it knows. What is left are informational tags
# (I:), none an error or a warning:
#  - binary-has-unneeded-section .comment: the compiler's version note, kept
#    by the strip that cpack runs (in the programs and the feeds' module);
#  - hardening-no-fortify-functions for console-sim: it calls no function
#    that _FORTIFY_SOURCE (on in the package build) replaces, so there is
#    nothing to fortify;
#  - no-symbols-control-file: the shlibs file with its ">=" version serves
#    the eight stable operations; a symbols file would add nothing.
if ! lint=$(lintian --fail-on error,warning --display-level '>=pedantic' "${deb[@]}" 2>&1 |
  grep -v 'running with root privileges'); then
  fail "lintian reports errors or warnings:"
  echo "$lint"
fi
echo "$lint" | grep -E '^[EWIPX]:' | sed 's/^/lintian: /'

finish "the packages" "packages ${packages[*]} $version: all checks passed"
