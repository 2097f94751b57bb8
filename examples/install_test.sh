#!/usr/bin/env bash
# Installs the library from a build into a folder of its own, builds the
# example there with nothing but the installed header and melvane.pc, and runs
# it against the stand-in payment server.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR PAYMENT_SERVER C_COMPILER [C_FLAGS...]
set -euo pipefail
build=$1 source=$2 server=$3 cc=$4
shift 4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" --component Melvane >/dev/null
pc=$(find "$work/prefix" -name melvane.pc)
[ -n "$pc" ] || { echo "no melvane.pc installed" >&2; exit 1; }

# Somewhere else, as a merchant's program would be built.
mkdir "$work/merchant"
cp "$source/examples/merchant_report.c" "$work/merchant/"
cd "$work/merchant"
export PKG_CONFIG_PATH=$(dirname "$pc")
unset PKG_CONFIG_LIBDIR
# shellcheck disable=SC2046
"$cc" "$@" merchant_report.c $(pkg-config --cflags --libs melvane) \
  -Wl,-rpath,"$(pkg-config --variable=libdir melvane)" -o merchant_report

"$source/examples/run_example.sh" "$server" "$source/sandbox/payment-server/sample-data.tsv" \
  ./merchant_report | tee report.txt
grep -q "Every step succeeded." report.txt
grep -q "Msg=付款请求已被银行接受." report.txt
