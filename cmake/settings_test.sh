#!/usr/bin/env bash
# Configures the release preset with wrong settings, each case into a build
# folder of its own and all at once, and checks that every wrong setting is
# named, once, in one run, and that right ones configure.
# Usage: settings_test.sh SOURCE_DIR OPENSSL
set -euo pipefail
source=$(cd "$1" && pwd) openssl=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$openssl" genrsa -out "$work/key.pem" 1024 2>/dev/null
"$openssl" rsa -in "$work/key.pem" -RSAPublicKey_out -outform DER -out "$work/key.der" 2>/dev/null
"$openssl" rsa -in "$work/key.pem" -pubout -out "$work/public.pem" 2>/dev/null
"$openssl" rsa -in "$work/key.pem" -pubout -outform DER -out "$work/spki.der" 2>/dev/null
"$openssl" genrsa -out "$work/key2048.pem" 2048 2>/dev/null
"$openssl" rsa -in "$work/key2048.pem" -RSAPublicKey_out -outform DER -out "$work/key2048.der" \
  2>/dev/null
mkfifo "$work/fifo"

# name | settings | what the error names (one per line, "|"-separated), or "ok"
cases=(
  "made-up|-DDUMMY=1|HALVET_SERVER_HOST still holds the made-up value|TASTRA_BANK_PUBLIC_KEY still holds the made-up value"
  "empty|-DHALVET_SERVER_HOST= -DTASTRA_BANK_PUBLIC_KEY=|HALVET_SERVER_HOST is empty|TASTRA_BANK_PUBLIC_KEY is empty"
  "missing|-DHALVET_SERVER_HOST=pay.bank.test -DTASTRA_BANK_PUBLIC_KEY=$work/none.der|TASTRA_BANK_PUBLIC_KEY names $work/none.der, which is no file"
  "url-pem|-DHALVET_SERVER_HOST=https://pay.bank.test/ -DTASTRA_BANK_PUBLIC_KEY=$work/public.pem|HALVET_SERVER_HOST \"https://pay.bank.test/\" is no host name|TASTRA_BANK_PUBLIC_KEY names $work/public.pem, which is not the 140-byte DER RSAPublicKey (PKCS #1) of a 1024-bit key with exponent 65537 but PEM text"
  "port-spki|-DHALVET_SERVER_HOST=pay.bank.test:443 -DTASTRA_BANK_PUBLIC_KEY=$work/spki.der|HALVET_SERVER_HOST \"pay.bank.test:443\" is no host name|TASTRA_BANK_PUBLIC_KEY names $work/spki.der, which is not the 140-byte DER"
  "path-2048|-DHALVET_SERVER_HOST=pay.bank.test/pay -DTASTRA_BANK_PUBLIC_KEY=$work/key2048.der|HALVET_SERVER_HOST \"pay.bank.test/pay\" is no host name|TASTRA_BANK_PUBLIC_KEY names $work/key2048.der, which is not the 140-byte DER"
  "fifo-space|-DHALVET_SERVER_HOST=pay_bank -DTASTRA_BANK_PUBLIC_KEY=$work/fifo -DTASTRA_DES_KEY=short -DTASTRA_CLIENT_NO=ABC|HALVET_SERVER_HOST \"pay_bank\" is no host name|TASTRA_BANK_PUBLIC_KEY names $work/fifo, which is not the 140-byte DER|TASTRA_DES_KEY must be 8 ASCII letters|TASTRA_CLIENT_NO must be 26 lowercase ASCII letters"
  "name|-DHALVET_SERVER_HOST=pay.bank.test -DTASTRA_BANK_PUBLIC_KEY=$work/key.der|ok"
  "ipv4|-DHALVET_SERVER_HOST=192.0.2.10 -DTASTRA_BANK_PUBLIC_KEY=$work/key.der|ok"
  "ipv6|-DHALVET_SERVER_HOST=2001:db8::10 -DTASTRA_BANK_PUBLIC_KEY=$work/key.der|ok"
)

cd "$source"
for entry in "${cases[@]}"; do
  IFS='|' read -r name settings _ <<<"$entry"
  # shellcheck disable=SC2086
  (status=0
   timeout 60 cmake --preset release -B "$work/$name" $settings >"$work/$name.log" 2>&1 || status=$?
   echo $status >"$work/$name.status") &
done
wait

failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$entry"
  name=${fields[0]}
  log=$work/$name.log
  status=$(cat "$work/$name.status")
  fail() { echo "$name: $1" >&2; sed 's/^/    /' "$log" >&2; failed=1; }
  if [ "${fields[2]}" = ok ]; then
    [ "$status" -eq 0 ] || fail "configuring failed"
    continue
  fi
  [ "$status" -ne 0 ] || { fail "configured with wrong settings"; continue; }
  # One report, naming each wrong setting once, and nothing else as an error.
  [ "$(grep -c "CMake Error" "$log")" -eq 1 ] || fail "more than one error"
  for expected in "${fields[@]:2}"; do
    count=$(tr -d '\n' <"$log" | sed 's/  */ /g' | grep -o -F "$expected" | wc -l) || true
    [ "$count" -eq 1 ] || fail "names \"$expected\" $count times, not once"
  done
  problems=$(sed -n '/These settings are wrong:/,/^Call Stack/p' "$log" | grep -c '^    [A-Z]') || true
  [ "$problems" -eq $((${#fields[@]} - 2)) ] || fail "names $problems settings, not $((${#fields[@]} - 2))"
done
exit $failed
