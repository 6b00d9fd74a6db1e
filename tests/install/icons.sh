#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The icon theme's copies in packaging/icons are committed output of the
# artwork program: they must be what it draws now, and the same picture as
# the window's own icon. Drawings made on another machine differ by a few
# levels on antialiased edges, so pictures are compared with the tests'
# tolerance (talvix-imagediff), not byte for byte.
# Usage: icons.sh ARTWORK_PROGRAM IMAGEDIFF SOURCE_DIR SCRATCH_DIR
set -uo pipefail
artwork=$1
imagediff=$2
source_dir=$3
scratch=$4
id=example.zelmark.TalvixMeters

. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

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
  if ! d=$("$imagediff" "$committed" "$scratch/icons/$path" 2>&1); then
    fail "packaging/icons/$path is not the drawing ($d): run scripts/artwork"
  fi
done
# Both come from the committed files, so they must be the same picture.
if ! d=$("$imagediff" --tolerance 0 "$source_dir/packaging/icons/hicolor/256x256/apps/$id.png" \
                      "$source_dir/resources/ico/VelmoraIcon256x256Border.ico" 2>&1); then
  fail "the 256 pixel theme icon and the window icon differ ($d)"
fi
extra=$(cd "$source_dir/packaging/icons" && find . -type f | sort | comm -23 - <(cd "$scratch/icons" && find . -type f | sort))
[ -z "$extra" ] || fail "packaging/icons holds pictures the program no longer draws: $extra"

finish "the icons" "icons: all checks passed"
