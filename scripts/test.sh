#!/usr/bin/env bash
# Installs what is needed, then builds and tests three configurations: 64-bit,
# 64-bit under AddressSanitizer and UndefinedBehaviorSanitizer, and the 32-bit
# flavour of the client library. Any failure fails the whole command.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
run_config() {
  local name=$1; shift
  echo "=== $name: configure and build"
  cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"build/$name.configure.log" \
    || { cat "build/$name.configure.log"; return 1; }
  cmake --build "build/$name" -j "$jobs"
  echo "=== $name: test"
  (cd "build/$name" && ctest -j "$jobs" --output-on-failure --timeout 300)
}

mkdir -p build
run_config x64
run_config asan -DMELVANE_SANITIZE=ON
run_config x86 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake -DMELVANE_LIBRARY_ONLY=ON
echo "=== all three configurations passed"
