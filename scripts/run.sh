#!/usr/bin/env bash
# Installs what is needed, builds the 64-bit deliverables and shows what the
# client library offers to its callers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/x64 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/x64 -j "$(nproc)"
echo "libMelvane.so exports:"
nm -D --defined-only build/x64/client/libMelvane.so | awk '{print "  " $NF}'
