#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds a scratch tree with -DBUILD_TESTING=OFF, as a
# distribution builds the programs: Qt Test is kept out of reach (its folder
# points at an empty one and the package may not be looked up at all), and
# the programs must build while no test, benchmark or fuzzer does.
# Usage: without-tests.sh SOURCE_DIR SCRATCH_DIR
set -uo pipefail
source_dir=$1
scratch=$2
build=$scratch/build

. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

rm -rf "$scratch"
mkdir -p "$scratch/empty"
if ! cmake -S "$source_dir" -B "$build" -DBUILD_TESTING=OFF -DQt5Test_DIR="$scratch/empty" \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt5Test=ON >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log"
  echo "FAIL: configure with BUILD_TESTING=OFF and no Qt Test"
  exit 1
fi
if ! cmake --build "$build" -j"$(nproc)" >"$scratch/build.log" 2>&1; then
  tail -n 40 "$scratch/build.log"
  echo "FAIL: build with BUILD_TESTING=OFF"
  exit 1
fi

for f in app/talvix-meters simulator/console-sim liborvane/liborvane.so.1 artwork/talvix-artwork; do
  [ -x "$build/$f" ] || fail "$f was not built"
done
built=$(find "$build" \( -name 'tst_*' -o -name 'bench_*' -o -name 'fuzz_*' -o -name 'liborvanefake*' \
  -o -name translationprobe \) -type f -printf '%P\n')
[ -z "$built" ] || fail "built without BUILD_TESTING: $built"
tests=$(cd "$build" && ctest -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 0 ] || fail "ctest knows $tests test(s)"

finish "the build without tests" "build without tests: the programs built, no test"
