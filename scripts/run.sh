#!/usr/bin/env bash
# Installs what is needed, builds the deliverables (64-bit, and the 32-bit
# flavour of the client library) and shows what each flavour of the library
# offers to its callers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/x64 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/x64 -j "$jobs"
cmake -S . -B build/x86 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake -DMELVANE_LIBRARY_ONLY=ON >/dev/null
cmake --build build/x86 -j "$jobs" --target Melvane
for flavour in x64 x86; do
  echo "libMelvane.so ($flavour) exports:"
  nm -D --defined-only "build/$flavour/client/libMelvane.so" | awk '{print "  " $NF}'
done
