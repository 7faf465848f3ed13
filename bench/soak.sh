#!/usr/bin/env bash
# A bounded soak (mixed HTTP load with wrk, study-room chat over Socket.IO) against one server on
# SQLite, one on PostgreSQL and three behind nginx on PostgreSQL and Redis; prints the figures and
# fails when a check breaks (bench/soak/soak.mjs says which). On demand only (make soak): by default
# ten minutes a configuration. SOAK_SECONDS, SOAK_CONNECTIONS and SOAK_CONFIGS change that.
#
# Figures of a default run (600 s each, 16 wrk connections, 8 students, chat in 2 rooms of 4) on the
# shared 2-core development machine while two other engineers were building (1-minute load average 9
# to 20 throughout, so the absolute figures are low; compare within the run):
#   configuration                       req/s  p50 ms  p99 ms  RSS MiB after warm-up -> end
#   (a) one server, SQLite                622    19.8   337.1  48.0 -> 68.6 (peak 72.3)
#   (b) one server, PostgreSQL            693    18.7   192.8  32.4 -> 35.2
#   (c) 3 servers, nginx, PG + Redis      674    20.8   205.3  31.5/30.0/31.0 -> 29.6/30.0/31.4
#   (c) against (b): throughput 0.97x, p50 latency 1.11x, p99 latency 1.06x
#   every configuration: no 5xx, 4xx, 429 or socket error; every acknowledged write read back
#   (about 77 000 to 87 000 decks and focus sessions each); 4 776 chat lines, every one delivered to all
#   4 members of its room (19 104 deliveries; (c) across the three processes), none twice.
# (a)'s resident memory rose by about 20 MiB over the ten minutes while its store grew by some 77 000
# rows and its answers with it; it peaked before the end, within the bound (64 MiB or half again).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
build_dir="${BUILD_DIR:-build}"
command -v wrk >/dev/null || { echo "wrk is needed (apt-get install wrk)" >&2; exit 1; }
cmake --build "$root/$build_dir" --target tavrel-server >/dev/null
export TAVREL_SERVER_BIN="${TAVREL_SERVER_BIN:-$root/$build_dir/server/tavrel-server}"
[ -d "$root/tests/realtime/node_modules" ] || (cd "$root/tests/realtime" && npm ci --no-audit --no-fund --silent)
node "$here/soak/soak.mjs" "$@"
