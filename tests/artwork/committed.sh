#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built-in images under resources/ are committed output of the artwork
# program: each must be what the program draws now, within the few levels per
# channel that antialiasing differs by between machines (talvix-imagediff),
# and the collection must list exactly what it draws.
# Usage: committed.sh ARTWORK_PROGRAM IMAGEDIFF SOURCE_DIR SCRATCH_DIR
set -uo pipefail
artwork=$1
imagediff=$2
source_dir=$3
scratch=$4

. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

rm -rf "$scratch"
if ! QT_QPA_PLATFORM=offscreen "$artwork" "$scratch" >"$scratch.log" 2>&1; then
  cat "$scratch.log"
  echo "FAIL: the artwork program"
  exit 1
fi
cmp -s "$source_dir/resources/resources.qrc" "$scratch/resources.qrc" ||
  fail "resources/resources.qrc is not the list the program writes: run scripts/artwork"

drawn=$(cd "$scratch" && find png ico -type f | sort)
committed=$(cd "$source_dir/resources" && find png ico -type f | sort)
extra=$(comm -13 <(echo "$drawn") <(echo "$committed"))
[ -z "$extra" ] || fail "resources/ holds pictures the program no longer draws: $extra"
checked=0
while read -r path; do
  if [ ! -f "$source_dir/resources/$path" ]; then
    fail "resources/$path is missing: run scripts/artwork"
  elif ! d=$("$imagediff" "$source_dir/resources/$path" "$scratch/$path" 2>&1); then
    fail "resources/$path is not the drawing ($d): run scripts/artwork"
  fi
  checked=$((checked + 1))
done <<<"$drawn"
[ "$checked" -ge 37 ] || fail "only $checked pictures were drawn"

finish "the committed artwork" "committed artwork: $checked pictures match the drawing"
