#!/usr/bin/env bash
# Follows the README's recipe for a merchant's program: installs the library
# into a folder of its own, builds the example there with nothing but the
# installed header and melvane.pc, and runs it against the stand-in payment
# server, exactly as the README writes it.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR C_COMPILER [C_FLAGS...]
set -euo pipefail
build=$1 source=$2 cc=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset PKG_CONFIG_LIBDIR PKG_CONFIG_PATH LD_LIBRARY_PATH
"$source/examples/run_recipe.sh" "$source" "$build" "$work" melvane-pkg-config "$cc" "$cc" "$@" \
  >"$work/report.txt" 2>&1 || { cat "$work/report.txt" >&2; exit 1; }
cat "$work/report.txt"
grep -q "Every step succeeded." "$work/report.txt"
grep -q "Msg=付款请求已被银行接受." "$work/report.txt"
