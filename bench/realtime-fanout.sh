#!/usr/bin/env bash
# Fan-out benchmark of the real-time channel (tavrel-server against the npm socket.io server).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build_dir="${BUILD_DIR:-build}"
export TAVREL_SERVER_BIN="${TAVREL_SERVER_BIN:-$here/../$build_dir/server/tavrel-server}"
(cd "$here/realtime" && npm ci --no-audit --no-fund --silent)
node "$here/realtime/fanout.mjs" "$@"
