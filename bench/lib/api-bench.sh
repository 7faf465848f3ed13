# Shared steps of the API benchmarks (source it): a server on a seeded SQLite store, a signed-in
# student, and wrk figures for one URL. Rate limiting is switched off (DESKTOP_ENV_PLATFORM) so that
# wrk measures the endpoints.
#   api_bench_start            seeds (bench/lib/seed-api.py), starts the server, signs in; sets $base, $cookie
#   api_bench_measure URL      requests/s, p50/p99 latency and the server's peak RSS so far
# Settings: TAVREL_SERVER_BIN (default build/server/tavrel-server), $duration, $connections.

bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
server_bin="${TAVREL_SERVER_BIN:-$bench_root/build/server/tavrel-server}"
duration="${duration:-10s}"
connections="${connections:-16}"
server_pid=""
work=""

api_bench_cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  [ -z "$work" ] || rm -rf "$work"
}

api_bench_start() {
  local tool
  for tool in wrk curl python3; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (apt-get install $tool)" >&2; exit 1; }
  done
  [ -x "$server_bin" ] || { echo "no server binary at $server_bin (build it first)" >&2; exit 1; }
  work="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-bench-api.XXXXXX")"
  trap api_bench_cleanup EXIT

  export DATABASE_URL="file:$work/bench.db"
  export SESSION_SECRET="bench-$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  export DESKTOP_ENV_PLATFORM=bench
  export LOG_LEVEL=warn
  export HOME="$work"
  cd "$work"
  mkdir -p web && echo '<!doctype html><title>bench</title>' > web/index.html
  export WEB_ROOT="$work/web"

  "$server_bin" migrate >/dev/null
  printf 'bench-password\n' | "$server_bin" create-user --email student@bench.test --name Student --role STUDENT >/dev/null
  echo "seeding..."
  python3 "$bench_root/bench/lib/seed-api.py" "$work/bench.db" student@bench.test

  "$server_bin" serve --host 127.0.0.1 --port 0 > "$work/server.out" 2>&1 &
  server_pid=$!
  local port="" _
  for _ in $(seq 300); do
    port="$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/server.out" | grep -o '[0-9]*$' || true)"
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "the server did not start:" >&2; cat "$work/server.out" >&2; exit 1; }
  base="http://127.0.0.1:$port"

  local jar="$work/cookies" csrf
  csrf="$(curl -s -c "$jar" -b "$jar" "$base/api/auth/csrf" | python3 -c 'import json,sys; print(json.load(sys.stdin)["csrfToken"])')"
  curl -s -c "$jar" -b "$jar" -o /dev/null --data-urlencode "csrfToken=$csrf" --data-urlencode "email=student@bench.test" \
    --data-urlencode "password=bench-password" --data-urlencode "json=true" "$base/api/auth/callback/credentials"
  cookie="$(awk '$6 ~ /session-token/ { printf "%s=%s; ", $6, $7 }' "$jar")"
  [ -n "$cookie" ] || { echo "sign-in failed" >&2; exit 1; }
}

api_bench_measure() {
  local url="$1" status
  status="$(curl -s -o "$work/answer.json" -w '%{http_code}' -H "Cookie: $cookie" "$url")"
  [ "$status" = 200 ] || { echo "GET $url answered $status" >&2; exit 1; }
  echo "--- GET ${url#"$base"} ($(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$work/answer.json") entries, $(wc -c < "$work/answer.json") bytes)"
  echo "wrk: $connections connections for $duration"
  local threads=2
  [ "$connections" -ge 2 ] || threads=1
  wrk -t"$threads" -c"$connections" -d"$duration" --latency -H "Cookie: $cookie" "$url" > "$work/wrk.out"
  echo "requests/s: $(awk '/Requests\/sec/ { print $2 }' "$work/wrk.out")"
  echo "latency p50: $(awk '$1 == "50%" { print $2 }' "$work/wrk.out")  p99: $(awk '$1 == "99%" { print $2 }' "$work/wrk.out")"
  echo "peak RSS: $(awk '/VmHWM/ { print $2 " " $3 }' "/proc/$server_pid/status")"
  grep -E 'Non-2xx|Socket errors' "$work/wrk.out" || true
}
