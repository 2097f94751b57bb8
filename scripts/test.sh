#!/usr/bin/env bash
# Installs what is needed, then builds and tests four configurations: 64-bit,
# 64-bit under AddressSanitizer and UndefinedBehaviorSanitizer, the 32-bit
# flavour of the client library, all with g++, and 64-bit with clang. Any
# failure fails the whole command.
set -euo pipefail
usage="Usage: scripts/test.sh
Installs what is needed, then builds and tests the configurations x64, asan,
x86 and clang; any failure fails the whole command.
  --help  this text"
if [ $# -gt 0 ]; then
  case $1 in
    --help) echo "$usage"; exit 0 ;;
    -*) echo "test.sh: unknown option $1" >&2 ;;
    *) echo "test.sh: unexpected argument $1" >&2 ;;
  esac
  echo "$usage" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
# Each configuration is a preset of CMakePresets.json, built into build/<name>.
run_config() {
  local name=$1
  echo "=== $name: configure and build"
  cmake --preset "$name" >"build/$name.configure.log" \
    || { cat "build/$name.configure.log"; return 1; }
  cmake --build --preset "$name" -j "$jobs"
  echo "=== $name: test"
  ctest --preset "$name" -j "$jobs"
}

mkdir -p build
run_config x64
run_config asan
run_config x86
run_config clang
echo "=== all four configurations passed"
