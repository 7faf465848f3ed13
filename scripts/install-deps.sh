#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test.
# Safe to run again: it only installs what is missing.
set -euo pipefail

BUILD_PKGS=(
  build-essential cmake ninja-build ccache pkg-config git curl ca-certificates
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
  libsoci-dev libsqlite3-dev libpq-dev libmariadb-dev
  libcrypt-dev libssl-dev libcjose-dev libjansson-dev
  libspdlog-dev libfmt-dev libhiredis-dev libbrotli-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest
  libgtk-3-dev libwebkit2gtk-4.1-dev
  dpkg-dev file
)
TEST_PKGS=(
  sqlite3 python3 redis-server postgresql mariadb-server
  chromium xvfb xauth wrk nginx-light procps psmisc
  clang libclang-rt-14-dev
  lintian systemd adduser openssl
)

want=("${BUILD_PKGS[@]}")
if [ "${1:-}" = "--test" ]; then want+=("${TEST_PKGS[@]}"); fi
if ! command -v npm >/dev/null 2>&1; then want+=(nodejs npm); fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# Services installed here must not start on their own: the tests start their own copies.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
