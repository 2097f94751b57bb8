#!/usr/bin/env bash
# Loads the library with an HTTP layer that cannot start: the program must see
# its calls refused, and the reason must be on standard error once, in GBK.
# Usage: startup_failure_test.sh SHIM PROGRAM
set -euo pipefail
shim=$1 program=$2
err=$(mktemp)
trap 'rm -f "$err"' EXIT
LD_PRELOAD=$shim "$program" 2>"$err"
expected=$(printf 'Windows \xcd\xa8\xd0\xc5\xb6\xcb\xbf\xda\xb3\xf5\xca\xbc\xbb\xaf\xca\xa7\xb0\xdc\xa1\xa3')
if [ "$(cat "$err")" != "$expected" ]; then
  echo "standard error was not the start-up failure text:" >&2
  od -c "$err" | head >&2
  exit 1
fi
