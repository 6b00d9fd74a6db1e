# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts in scripts/: the checkout's root, and setting up,
# configuring and building a build folder in one way for all of them. The
# build type is the project's default (CMakeLists.txt), named nowhere else.

talvix_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
talvix_jobs=${TALVIX_JOBS:-$(nproc)}

# talvix_setup TASK...: installs what the tasks need (see scripts/setup).
talvix_setup() {
  "$talvix_root/scripts/setup" "$@"
}

# talvix_configure DIR [CMAKE_ARGUMENT...]: configures DIR quietly.
talvix_configure() {
  local dir=$1
  shift
  cmake -S "$talvix_root" -B "$dir" "$@" >/dev/null
}

# The sanitizers and libFuzzer are clang's (-DTALVIX_SANITIZE=..., -DTALVIX_FUZZ=ON).
talvix_configure_clang() {
  CC=clang-14 CXX=clang++-14 talvix_configure "$@"
}

# talvix_build DIR [TARGET...]: builds the targets (default: everything).
talvix_build() {
  local dir=$1
  shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build "$dir" -j"$talvix_jobs" "${targets[@]}"
}
