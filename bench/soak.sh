#!/usr/bin/env bash
# A bounded soak (mixed HTTP load with wrk, study-room chat over Socket.IO) against one server on
# SQLite, one on PostgreSQL and three behind nginx on PostgreSQL and Redis; prints the figures and
# fails when a check breaks (bench/soak/soak.mjs says which). On demand only (make soak): by default
# ten minutes a configuration. SOAK_SECONDS, SOAK_CONNECTIONS and SOAK_CONFIGS change that.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
build_dir="${BUILD_DIR:-build}"
command -v wrk >/dev/null || { echo "wrk is needed (apt-get install wrk)" >&2; exit 1; }
cmake --build "$root/$build_dir" --target tavrel-server >/dev/null
export TAVREL_SERVER_BIN="${TAVREL_SERVER_BIN:-$root/$build_dir/server/tavrel-server}"
[ -d "$root/tests/realtime/node_modules" ] || (cd "$root/tests/realtime" && npm ci --no-audit --no-fund --silent)
node "$here/soak/soak.mjs" "$@"
