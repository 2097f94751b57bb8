#!/usr/bin/env bash
# The component exports exactly what the runtime calls, and links the client
# library by name.
# Usage: exports_test.sh COMPONENT
set -euo pipefail
lib=$1
expected=$'DllCanUnloadNow\nDllGetClassObject\nDllRegisterServer\nDllUnregisterServer'
# Every defined dynamic symbol counts, whatever its kind, so nothing leaks unnoticed.
actual=$(nm -D --defined-only "$lib" | awk '{print $NF}' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "exports of $lib:" >&2
  diff -u <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
if ! readelf -d "$lib" | grep -q 'NEEDED.*\[libMelvane\.so\]'; then
  echo "$lib does not link libMelvane.so by name" >&2
  readelf -d "$lib" >&2
  exit 1
fi
echo "4 exports match; libMelvane.so linked by name"
