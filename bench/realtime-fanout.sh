#!/usr/bin/env bash
# Fan-out benchmark of the real-time channel: tavrel-server against the npm socket.io server running the
# same relay, both driven by the same C++ load generator.
#   bench/realtime-fanout.sh [--clients 200,2000] [--idle 10000] [--polling 200] [--deliveries 1000000]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build_dir="${BUILD_DIR:-build}"
root="$here/.."
export TAVREL_SERVER_BIN="${TAVREL_SERVER_BIN:-$root/$build_dir/server/tavrel-server}"
cmake --build "$root/$build_dir" --target tavrel-server tavrel-realtime-loadgen >/dev/null
export TAVREL_LOADGEN_BIN="${TAVREL_LOADGEN_BIN:-$root/$build_dir/bench/realtime/tavrel-realtime-loadgen}"
# Thousands of idle connections need as many descriptors, on both ends.
ulimit -n "$(ulimit -Hn)"
(cd "$here/realtime" && npm ci --no-audit --no-fund --silent)
node "$here/realtime/fanout.mjs" "$@"
