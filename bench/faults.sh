#!/usr/bin/env bash
# Faults under load (kill -9 of a server, Redis and PostgreSQL outages) against servers behind nginx;
# prints what the servers did. On demand (make faults, or bench/run-all.sh): it takes a minute or two.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
build_dir="${BUILD_DIR:-build}"
cmake --build "$root/$build_dir" --target tavrel-server >/dev/null
export TAVREL_SERVER_BIN="${TAVREL_SERVER_BIN:-$root/$build_dir/server/tavrel-server}"
[ -d "$root/tests/realtime/node_modules" ] || (cd "$root/tests/realtime" && npm ci --no-audit --no-fund --silent)
node "$here/faults/faults.mjs" "$@"
