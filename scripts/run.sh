#!/usr/bin/env bash
# The main job: what a merchant's developer does first with the kit. Installs
# what is needed, builds everything, installs the client library with its
# header and melvane.pc into build/x64/stage, builds the example program
# (examples/merchant_report.c) against them with pkg-config and a run path to
# the installed library, so that it finds it when it starts, starts the
# stand-in payment server with its sample data on a loopback address, runs
# the example, which prints its report, and stops the server.
set -euo pipefail
usage="Usage: scripts/run.sh
Installs what is needed, builds everything, installs the client library into
build/x64/stage, builds examples/merchant_report.c against it and runs it
against the stand-in payment server with its sample data.
  --help  this text"
if [ $# -gt 0 ]; then
  case $1 in
    --help) echo "$usage"; exit 0 ;;
    -*) echo "run.sh: unknown option $1" >&2 ;;
    *) echo "run.sh: unexpected argument $1" >&2 ;;
  esac
  echo "$usage" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
mkdir -p build
echo "Building (log in build/x64.build.log) ..."
if ! { cmake --preset x64 && cmake --build --preset x64 -j "$jobs"; } >build/x64.build.log 2>&1; then
  tail -n 40 build/x64.build.log
  exit 1
fi

stage=$PWD/build/x64/stage
echo "Installing the client library into $stage ..."
cmake --install build/x64 --prefix "$stage" --component Melvane >/dev/null

echo "Building the example with pkg-config --cflags --libs melvane and a run path to its libdir ..."
export PKG_CONFIG_PATH=$(dirname "$(find "$stage" -name melvane.pc)")
mkdir -p build/example
# shellcheck disable=SC2046
cc -O2 -Wall examples/merchant_report.c $(pkg-config --cflags --libs melvane) \
  -Wl,-rpath,"$(pkg-config --variable=libdir melvane)" -o build/example/merchant_report

echo "Starting the stand-in payment server and running the example against it ..."
echo
examples/run_example.sh build/x64/sandbox/payment-server/payment-server \
  sandbox/payment-server/sample-data.tsv build/example/merchant_report
