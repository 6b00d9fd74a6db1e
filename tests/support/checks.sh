# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the shell tests. fail records a failed check and lets the test
# go on, so that one run names every fault; finish ends the test.
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# finish WHAT MESSAGE: exits 1 naming how many checks of WHAT failed, or
# prints MESSAGE.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of $1 failed"
    exit 1
  fi
  echo "$2"
}
