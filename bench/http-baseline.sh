#!/usr/bin/env bash
# Throughput and latency of the HTTP core: /api/health and the session endpoint with a signed-in
# cookie, driven by wrk on loopback against a release build on SQLite. Prints requests/s, latency
# percentiles and the server's memory (RSS) at idle and its peak under load.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
DURATION=${DURATION:-10s}
CONNECTIONS=${CONNECTIONS:-64}
THREADS=${THREADS:-2}
command -v wrk >/dev/null || scripts/install-deps.sh --test
[ -x "$BUILD_DIR/server/tavrel-server" ] || { cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build "$BUILD_DIR" --target tavrel-server; }

work=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
export SESSION_SECRET=bench-secret-0123456789abcdef0123456789 DATABASE_URL="file:$work/bench.db" LOG_LEVEL=warn TAVREL_LOG_DIR="$work/logs"
bin=$(realpath "$BUILD_DIR/server/tavrel-server")
printf 'bench-password\n' | (cd "$work" && "$bin" create-user --email bench@example.com --name Bench --role STUDENT >/dev/null)
(cd "$work" && exec "$bin" serve --port "$port" >"$work/server.out" 2>&1) &
pid=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/api/health" >/dev/null && break; sleep 0.1; done
pid=$(pgrep -f "tavrel-server serve --port $port" | head -1)

jar="$work/jar"
token=$(curl -s -c "$jar" -b "$jar" "http://127.0.0.1:$port/api/auth/csrf" | python3 -c 'import json,sys; print(json.load(sys.stdin)["csrfToken"])')
curl -s -c "$jar" -b "$jar" -o /dev/null -d "email=bench%40example.com&password=bench-password&csrfToken=$token&json=true" \
  "http://127.0.0.1:$port/api/auth/callback/credentials"
cookie=$(awk '$6 == "tavrel.session-token" {print $6 "=" $7}' "$jar")

rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }
hwm_kb() { awk '/VmHWM/ {print $2}' "/proc/$pid/status"; }
echo "tavrel-server HTTP baseline ($THREADS wrk threads, $CONNECTIONS connections, $DURATION each)"
echo "idle RSS: $(( $(rss_kb) / 1024 )) MiB"

run() {
  local name=$1; shift
  local out
  out=$(wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency "$@")
  local rps p50 p90 p99
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p90=$(awk '$1 == "90%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  printf '%-28s %10s req/s   p50 %-9s p90 %-9s p99 %s\n' "$name" "$rps" "$p50" "$p90" "$p99"
}
run "GET /api/health" "http://127.0.0.1:$port/api/health"
run "GET /api/auth/session" -H "Cookie: $cookie" "http://127.0.0.1:$port/api/auth/session"
echo "peak RSS under load: $(( $(hwm_kb) / 1024 )) MiB"
