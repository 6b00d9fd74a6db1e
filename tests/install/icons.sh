#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The icon theme's copies in packaging/icons are committed output of the
# artwork program: they must be what it draws now, and the same picture as
# the window's own icon.
# Usage: icons.sh ARTWORK_PROGRAM SOURCE_DIR SCRATCH_DIR
set -uo pipefail
artwork=$1
source_dir=$2
scratch=$3
id=example.zelmark.TalvixMeters

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Pixels that differ; the files' bytes may differ with the PNG encoder.
differing() { compare -metric AE "$1" "$2" null: 2>&1; }

rm -rf "$scratch"
if ! QT_QPA_PLATFORM=offscreen "$artwork" "$scratch/resources" "$scratch/icons" >"$scratch.log" 2>&1; then
  cat "$scratch.log"
  echo "FAIL: the artwork program"
  exit 1
fi
for size in 16 32 48 64 128 256; do
  path=hicolor/${size}x${size}/apps/$id.png
  committed=$source_dir/packaging/icons/$path
  if [ ! -f "$committed" ]; then
    fail "packaging/icons/$path is missing"
    continue
  fi
  n=$(differing "$committed" "$scratch/icons/$path")
  [ "$n" = 0 ] || fail "packaging/icons/$path differs from the drawing in $n pixels: run scripts/artwork"
done
n=$(differing "$source_dir/packaging/icons/hicolor/256x256/apps/$id.png" \
              "ico:$source_dir/resources/ico/VelmoraIcon256x256Border.ico")
[ "$n" = 0 ] || fail "the 256 pixel theme icon and the window icon differ in $n pixels"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the icons failed"
  exit 1
fi
echo "icons: all checks passed"
