#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks it the way the desktop,
# the dynamic loader and a developer who links the library would use it.
# Usage: install-tree.sh BUILD_DIR SCRATCH_DIR
set -uo pipefail
build=$1
scratch=$2
prefix=$scratch/prefix
id=example.zelmark.TalvixMeters

. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

rm -rf "$scratch"
mkdir -p "$scratch"
if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# The library folder is lib/ or lib/<multiarch triplet>, as GNUInstallDirs chose.
libdir=$(dirname "$(find "$prefix" -name 'liborvane.so.1' -print -quit)")
[ -d "$libdir" ] || fail "liborvane.so.1 is not installed"

for f in bin/talvix-meters bin/console-sim include/orvane.h include/orvane_protocol.h \
         "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
         share/man/man1/talvix-meters.1.gz share/man/man1/console-sim.1.gz \
         share/doc/talvix-meters/changelog.gz \
         share/doc/talvix-meters/examples/talvix-meters-autostart.desktop; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/talvix-meters" ] || fail "talvix-meters is not executable"
# An autostart entry in the system's folder would start the meter bridge at
# every login of every user.
[ -z "$(find "$prefix" -path '*/autostart/*' -print -quit)" ] || fail "an autostart entry is enabled"

for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  if [ -f "$icon" ]; then
    file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
      fail "icon ${size}x$size is $(file -b "$icon")"
  else
    fail "icon ${size}x$size is not installed"
  fi
done

# desktop-file-validate exits 0 on some errors: anything it prints is a fault.
for entry in "$prefix/share/applications/$id.desktop" \
             "$prefix/share/doc/talvix-meters/examples/talvix-meters-autostart.desktop"; do
  out=$(desktop-file-validate "$entry" 2>&1)
  [ -z "$out" ] || fail "desktop-file-validate $(basename "$entry"): $out"
done
desktop=$prefix/share/applications/$id.desktop
grep -qx 'Categories=AudioVideo;Audio;' "$desktop" || fail "desktop entry categories"
grep -qx "Icon=$id" "$desktop" || fail "desktop entry icon is not $id"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec_name" ] || fail "desktop entry runs '$exec_name', which is not installed"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
  fail "appstreamcli validate: $out"
fi
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "metainfo does not launch $id.desktop"
grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo has no screenshot"
# The screenshots it names are the ones scripts/screenshot saves into docs/,
# of the size it states, and its latest release is this version.
source_dir=$(sed -n 's/^TalvixMeters_SOURCE_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
while read -r width height name; do
  picture=$source_dir/docs/$name
  if [ -f "$picture" ]; then
    file -b "$picture" | grep -q "^PNG image data, $width x $height," ||
      fail "docs/$name is $(file -b "$picture"), the metainfo says $width x $height"
  else
    fail "the metainfo names docs/$name, which is not there"
  fi
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">https://[^<]*/docs/\([^</]*\)</image>.*|\1 \2 \3|p' "$metainfo")
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -1)
[ "$release" = "$project_version" ] || fail "the metainfo's latest release is '$release', the project $project_version"

for page in talvix-meters console-sim; do
  gz=$prefix/share/man/man1/$page.1.gz
  [ -f "$gz" ] || continue
  gzip -t "$gz" || fail "$page.1.gz is not gzip"
  zcat "$gz" | grep -q "^\.TH $(echo "$page" | tr a-z A-Z) 1 " || fail "$page.1 has no title line"
  if command -v man >/dev/null; then
    # The pages are English; under a locale this machine has not generated
    # (a user's LANG=de_DE.UTF-8 on a bare system) man warns about that.
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
  fi
done

# The library: real file, SONAME link and the name link for linking.
if [ -d "$libdir" ]; then
  real=$(readlink -f "$libdir/liborvane.so.1")
  [ "$(basename "$real")" = liborvane.so.1.0.0 ] || fail "liborvane.so.1 points to $real"
  [ -L "$libdir/liborvane.so.1" ] || fail "liborvane.so.1 is not a link"
  [ "$(readlink -f "$libdir/liborvane.so")" = "$real" ] || fail "liborvane.so does not lead to $real"
  soname=$(readelf -d "$real" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = liborvane.so.1 ] || fail "SONAME is '$soname'"
fi

# The program finds the installed library by itself, not through the build
# tree's search path or the caller's environment: through its own relative
# search path, or, in a build configured for a system prefix such as /usr,
# without one from the system's library folder, which this scratch prefix
# stands in for.
program=$prefix/bin/talvix-meters
dynamic=$(readelf -d "$program")
echo "$dynamic" | grep -q "$build" && fail "talvix-meters still searches the build tree"
if echo "$dynamic" | grep -q 'R\(UN\)\?PATH'; then
  loader=$(env -u LD_LIBRARY_PATH ldd "$program" 2>&1)
else
  configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
  system_libdir=$configured${libdir#"$prefix"}
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  case $system_libdir in
    /usr/lib | /lib | "/usr/lib/$multiarch" | "/lib/$multiarch") ;;
    *) fail "talvix-meters has no search path, and $system_libdir is no system library folder" ;;
  esac
  loader=$(LD_LIBRARY_PATH=$libdir ldd "$program" 2>&1)
fi
echo "$loader" | grep -q 'not found' && fail "talvix-meters misses libraries: $loader"
loaded=$(echo "$loader" | sed -n 's/^[[:space:]]*liborvane\.so\.1 => \([^ ]*\) .*/\1/p')
[ -n "$loaded" ] && [ "$(readlink -f "$loaded")" = "$(readlink -f "$libdir/liborvane.so.1")" ] ||
  fail "talvix-meters does not load the installed liborvane: $loader"

# The feeds' module lies in the program's private folder, and the installed
# program finds it there once a feed is switched on.
module=$libdir/talvix-meters/feeds.so
if [ -f "$module" ]; then
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  mkdir -p "$scratch/config"
  LD_LIBRARY_PATH=$libdir XDG_CONFIG_HOME=$scratch/config QT_QPA_PLATFORM=offscreen \
    "$program" --web --web-port "$port" >"$scratch/feeds.log" 2>&1 &
  app=$!
  state=
  for _ in $(seq 50); do
    state=$(curl -s --max-time 2 "http://127.0.0.1:$port/api/state") && break
    sleep 0.2
  done
  case $state in
    *'"online"'*) ;;
    *) fail "the installed program serves no state with --web: $(cat "$scratch/feeds.log")" ;;
  esac
  grep -q " $module\$" "/proc/$app/maps" || fail "the installed program did not load $module"
  kill -TERM "$app"
  wait "$app" || fail "the installed program with the web view ended with status $?"
else
  fail "the feeds' module is not installed as $module"
fi

# A program of one's own compiles against the installed header and links
# against the name link.
cat >"$scratch/uses-orvane.cpp" <<'CPP'
#include <orvane.h>
#include <cstdio>
int main() { std::puts(orvane_library_version(0)); }
CPP
if c++ -std=c++17 -I"$prefix/include" "$scratch/uses-orvane.cpp" -L"$libdir" -lorvane \
     -Wl,-rpath,"$libdir" -o "$scratch/uses-orvane" 2>"$scratch/compile.log"; then
  version=$(env -u LD_LIBRARY_PATH "$scratch/uses-orvane")
  [ -n "$version" ] || fail "orvane_library_version() gave nothing"
else
  fail "linking against the installed library: $(cat "$scratch/compile.log")"
fi

# A C program builds with nothing but what pkg-config says, and the library
# it loads is the version that orvane.pc states.
pc_dir=$libdir/pkgconfig
[ -f "$pc_dir/orvane.pc" ] || fail "orvane.pc is not installed in $pc_dir"
cat >"$scratch/uses-orvane.c" <<'C'
#include <orvane.h>
#include <orvane_protocol.h>

#include <errno.h>
#include <stdio.h>

int main(void)
{
    /* The protocol's names are constant expressions in C too. */
    static const unsigned wanted[] = {ORVANE_MSG_MODULE_ON, ORVANE_MSG_LEVELS};
    char levels[ORVANE_MSG_LEVELS_SIZE];
    (void)levels;
    orvane_link *link = orvane_open("", ORVANE_DEFAULT_RECV_PORT, ORVANE_DEFAULT_SEND_PORT);
    if (link || errno != ENOENT) {
        fprintf(stderr, "an empty host did not fail with ENOENT\n");
        return 1;
    }
    orvane_request(link, wanted[0]);
    puts(orvane_library_version(0));
    return 0;
}
C
if flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs orvane 2>&1) &&
   pc_version=$(PKG_CONFIG_PATH=$pc_dir pkg-config --modversion orvane 2>&1); then
  # shellcheck disable=SC2086 # the flags are words
  if cc -std=c11 -Wall -Wextra -Werror -pedantic "$scratch/uses-orvane.c" $flags \
       -Wl,-rpath,"$libdir" -o "$scratch/uses-orvane-c" 2>"$scratch/compile-c.log"; then
    if version=$(env -u LD_LIBRARY_PATH "$scratch/uses-orvane-c"); then
      case $version in
        *" $pc_version "*) ;;
        *) fail "the library says '$version', orvane.pc version $pc_version" ;;
      esac
    else
      fail "the C program against the installed library failed"
    fi
  else
    fail "compiling C with pkg-config's flags ($flags): $(cat "$scratch/compile-c.log")"
  fi
  case $flags in
    *"-I$prefix/include"*"-L$libdir"* | *"-L$libdir"*"-I$prefix/include"*) ;;
    *) fail "pkg-config's flags '$flags' do not point into $prefix" ;;
  esac
else
  fail "pkg-config orvane: $flags $pc_version"
fi

finish "the install tree" "install tree in $prefix: all checks passed"
