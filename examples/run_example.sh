#!/usr/bin/env bash
# Starts the stand-in payment server with its sample data on a loopback
# address (127.0.0.1 unless HOST is given) and a free port (or PORT), runs an
# example program against it (the report, or the component's script host on
# port 443) and stops the server again.
set -euo pipefail
usage="Usage: run_example.sh PAYMENT_SERVER SAMPLE_DATA EXAMPLE [HOST [PORT]]
Starts the stand-in payment server PAYMENT_SERVER with the data file SAMPLE_DATA
on HOST (a loopback address, 127.0.0.1 by default) and PORT (a free one by
default), runs EXAMPLE against it and stops the server.
  --help  this text"
case ${1-} in
  --help) echo "$usage"; exit 0 ;;
  -*) printf 'run_example.sh: unknown option %s\n%s\n' "$1" "$usage" >&2; exit 2 ;;
esac
if [ $# -lt 3 ] || [ $# -gt 5 ]; then
  printf 'run_example.sh: takes three to five arguments, not %d\n%s\n' $# "$usage" >&2
  exit 2
fi
server=$1 data=$2 example=$3 host=${4:-127.0.0.1} port=${5:-0}

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The server prints where it listens and where its files are, then serves
# until it is stopped; its first four lines are read as they come.
mkfifo "$work/out"
port_option=()
[ "$port" = 0 ] || port_option=(--port "$port")
"$server" --data "$data" --host "$host" "${port_option[@]}" >"$work/out" &
pid=$!
exec 3<"$work/out"
ca= key= notification=
for _ in 1 2 3 4; do
  IFS= read -r line <&3 || { echo "the payment server did not start" >&2; exit 1; }
  case $line in
    "payment server listening on https://"*) port=${line##*:}; port=${port%/} ;;
    "trust it with SSL_CERT_FILE="*) ca=${line#*=} ;;
    "bank public key: "*) key=${line#*: } ;;
    "signed sample notification: "*) notification=${line#*: } ;;
  esac
done
exec 3<&-

SSL_CERT_FILE=$ca NO_PROXY=127.0.0.0/8 "$example" --host "$host" --port "$port" \
  --bank-key "$key" --notification "$notification"
