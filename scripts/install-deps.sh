#!/usr/bin/env bash
# Installs, from Debian packages, everything the build, the tests and the tools need.
# Idempotent: when every package is already installed it returns without touching apt.
set -euo pipefail
usage="Usage: scripts/install-deps.sh
Installs the Debian packages the build, the tests and the tools need (as root);
returns at once when every one is installed.
  --help  this text"
if [ $# -gt 0 ]; then
  case $1 in
    --help) echo "$usage"; exit 0 ;;
    -*) echo "install-deps.sh: unknown option $1" >&2 ;;
    *) echo "install-deps.sh: unexpected argument $1" >&2 ;;
  esac
  echo "$usage" >&2
  exit 2
fi

packages=(
  cmake g++ g++-multilib make pkg-config binutils openssl ca-certificates
  libcurl4-openssl-dev libssl-dev libgtest-dev libcpp-httplib-dev clang
  libicu-dev uuid-dev libffi-dev libabsl-dev libacl1-dev
  qt6-base-dev qt6-webengine-dev libqt6opengl6-dev libgl-dev
  libcairo2-dev libpango1.0-dev libglib2.0-dev fonts-wqy-zenhei fonts-wqy-microhei
  libcurl4-openssl-dev:i386 libssl-dev:i386 libcpp-httplib-dev:i386 libgtest-dev:i386
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (${missing[*]}); run as root" >&2
  exit 1
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
