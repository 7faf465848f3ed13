#!/usr/bin/env bash
# GET /api/analytics/progress for a signed-in student on the seeded store (300 users, 50 courses,
# 3000 enrollments, 3000 materials, 90 days of activity per student), measured with wrk, with the
# store's query plans.
#
# Usage: bench/api-progress.sh [--duration 10s] [--connections 16] [--period 30d]
#   TAVREL_SERVER_BIN=path   the server binary (default build/server/tavrel-server)
set -euo pipefail
duration=10s
connections=16
period=30d
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) duration="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    --period) period="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
# shellcheck source=lib/api-bench.sh
. "$(dirname "$0")/lib/api-bench.sh"

api_bench_start
api_bench_measure "$base/api/analytics/progress?period=$period"
