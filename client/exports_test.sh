#!/usr/bin/env bash
# Compares the functions a built library exports with the export table.
# Usage: exports_test.sh LIBRARY TABLE BITS   (BITS 32 adds checkMerchantCode)
set -euo pipefail
lib=$1 table=$2 bits=$3
expected=$(mktemp) actual=$(mktemp)
trap 'rm -f "$expected" "$actual"' EXIT
{ cat "$table"; if [ "$bits" = 32 ]; then echo checkMerchantCode; fi; } | LC_ALL=C sort >"$expected"
# Every defined dynamic symbol counts, whatever its kind, so nothing leaks unnoticed.
nm -D --defined-only "$lib" | awk '{print $NF}' | LC_ALL=C sort >"$actual"
if ! diff -u "$expected" "$actual"; then
  echo "exports of $lib differ from the table (- missing, + extra)" >&2
  exit 1
fi
echo "$(wc -l <"$actual") exports match"
