#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with scripts/package, unpacks it into a scratch
# root with dpkg -x and checks where its files land and what it depends on.
# Usage: package.sh SOURCE_DIR SCRATCH_DIR
set -uo pipefail
source_dir=$1
scratch=$2
id=example.zelmark.TalvixMeters

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

rm -rf "$scratch/out" "$scratch/root" "$scratch/config"
mkdir -p "$scratch/out"
if ! deb=$(PACKAGE_BUILD_DIR="$scratch/build" "$source_dir/scripts/package" "$scratch/out"); then
  echo "FAIL: scripts/package"
  exit 1
fi
[ -f "$deb" ] || { echo "FAIL: scripts/package printed '$deb', which is no file"; exit 1; }
version=$(sed -n 's/^project(TalvixMeters VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "talvix-meters_${version}_${arch}.deb" ] || fail "package file is $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = talvix-meters ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
# The font comes from the package settings, the libraries from dpkg-shlibdeps.
for dep in fonts-dejavu-core libqt5widgets5 libqt5network5 libqt5gui5 libqt5core5a libc6 libstdc++6; do
  echo "$depends" | tr ',' '\n' | grep -q "^ *$dep\( \|$\)" || fail "Depends lacks $dep: $depends"
done
echo "$depends" | grep -q 'orvane\|talvix' && fail "Depends names the package's own library: $depends"
echo "$depends" | grep -qi designer && fail "Depends pulls in Qt Designer: $depends"

root=$scratch/root
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x"; exit 1; }
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for f in usr/bin/talvix-meters usr/bin/console-sim usr/include/orvane.h \
         "usr/lib/$multiarch/liborvane.so.1.0.0" \
         "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
         usr/share/man/man1/talvix-meters.1.gz usr/share/man/man1/console-sim.1.gz \
         usr/share/doc/talvix-meters/examples/talvix-meters-autostart.desktop; do
  [ -f "$root/$f" ] || fail "/$f is not in the package"
done
for size in 16 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" ] ||
    fail "icon ${size}x$size is not in the package"
done
changelog=$root/usr/share/doc/talvix-meters/changelog.gz
if [ -f "$changelog" ]; then
  logged=$(zcat "$changelog" | dpkg-parsechangelog -l - -S Version)
  [ "$logged" = "$version" ] || fail "the changelog's latest entry is $logged, the package $version"
else
  fail "/usr/share/doc/talvix-meters/changelog.gz is not in the package"
fi
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs 2>/dev/null |
  grep -qx "liborvane 1 talvix-meters (>= $version)" || fail "no shlibs entry for liborvane 1"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./triggers 2>/dev/null |
  grep -qx 'activate-noawait ldconfig' || fail "no ldconfig trigger for the library"
[ "$(readlink "$root/usr/lib/$multiarch/liborvane.so.1")" = liborvane.so.1.0.0 ] ||
  fail "no SONAME link /usr/lib/$multiarch/liborvane.so.1"
# Nothing outside /usr: no enabled autostart entry in /etc, no files of the
# build tree, and no Designer plugin.
stray=$(cd "$root" && find . -type f -o -type l | grep -v '^\./usr/' )
[ -z "$stray" ] || fail "files outside /usr: $stray"
[ -z "$(find "$root" -path '*designer*' -print -quit)" ] || fail "the Designer plugin is in the package"

# Installed in the system's library folder, the program needs no search path
# of its own, and a search path would be a fault in a Debian package.
bin=$root/usr/bin/talvix-meters
dynamic=$(readelf -d "$bin")
echo "$dynamic" | grep -q '(NEEDED).*\[liborvane.so.1\]' || fail "talvix-meters does not need liborvane.so.1"
echo "$dynamic" | grep -q 'R\(UN\)\?PATH' && fail "talvix-meters carries a search path: $(echo "$dynamic" | grep PATH)"
file -b "$bin" | grep -q 'stripped' && ! file -b "$bin" | grep -q 'not stripped' || fail "talvix-meters is not stripped"

# The packaged (stripped) program starts with the packaged library and stops
# cleanly; the library folder stands in for the system's.
mkdir -p "$scratch/config"
XDG_CONFIG_HOME=$scratch/config QT_QPA_PLATFORM=offscreen \
  LD_LIBRARY_PATH="$root/usr/lib/$multiarch" "$bin" >"$scratch/run.log" 2>&1 &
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

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the package failed"
  exit 1
fi
echo "package $deb: all checks passed"
