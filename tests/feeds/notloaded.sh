#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The feeds' libraries come with their module only, once a feed is on: the
# program itself needs none of them at its start.
set -eu
program=$1
needed=$(readelf -d "$program" | grep NEEDED)
echo "$needed" | grep -q 'libQt5Core' || { echo "feeds: no libraries read" >&2; exit 1; }
if echo "$needed" | grep -Ei 'civetweb|mosquitto|libssl|libcrypto'; then
  echo "feeds: the program needs a library of the feeds at its start" >&2
  exit 1
fi
echo "feeds: none of their libraries at the start"
