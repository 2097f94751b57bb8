#!/usr/bin/env bash
# Compares the functions a built library exports with its flavour's table.
# Usage: exports_test.sh LIBRARY TABLE
set -euo pipefail
lib=$1 table=$2
expected=$(mktemp) actual=$(mktemp)
trap 'rm -f "$expected" "$actual"' EXIT
LC_ALL=C sort "$table" >"$expected"
# Every defined dynamic symbol counts, whatever its kind, so nothing leaks unnoticed.
nm -D --defined-only "$lib" | awk '{print $NF}' | LC_ALL=C sort >"$actual"
if ! diff -u "$expected" "$actual"; then
  echo "exports of $lib differ from the table (- missing, + extra)" >&2
  exit 1
fi
echo "$(wc -l <"$actual") exports match"
