#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The feeds are read-only by construction: their library neither includes the
# console link's header nor references any of its functions, so nothing that
# arrives from the network has a way to the console.
set -eu
src=$1
archive=$2
if grep -rn 'orvane' "$src" --include='*.h' --include='*.cpp' --include='CMakeLists.txt' |
   grep -v '^[^:]*:[0-9]*:#.*neither links\|^[^:]*CMakeLists.txt:[0-9]*:#'; then
  echo "feeds: mentions the console link" >&2
  exit 1
fi
if nm -u "$archive" | grep -i 'orvane'; then
  echo "feeds: references the console link library" >&2
  exit 1
fi
nm -C "$archive" | grep -q 'Feeds::WebServer::start' || { echo "feeds: no symbols read" >&2; exit 1; }
echo "feeds: no way to the console"
