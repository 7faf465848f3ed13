#!/usr/bin/env bash
# The heavy reads, old server against new, in one run on one seeded store: GET /api/courses and
# GET /api/materials for a signed-in student (300 users, 50 courses, 3000 enrollments, 3000
# materials), and GET /api/health against nginx serving the same bytes as a static file. Prints
# requests/s and p99 of each and the ratios new/old and health/nginx.
#
# The old server is built from OLD_REF (default: the last commit before the answer cache, the
# in-memory files and the quick path) into build/bench-old, once per ref.
#
# Usage: bench/speed-ratio.sh [--duration 10s] [--connections 16]
#   TAVREL_SERVER_BIN=path   the new server (default build/server/tavrel-server)
#   OLD_REF=commit           what the old server is built from
set -euo pipefail
duration=10s
connections=16
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) duration="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

root="$(cd "$(dirname "$0")/.." && pwd)"
new_bin="${TAVREL_SERVER_BIN:-$root/build/server/tavrel-server}"
old_ref="${OLD_REF:-4d5bc2a}"
old_dir="$root/build/bench-old"
for tool in wrk curl python3 nginx cmake ninja; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/install-deps.sh --test)" >&2; exit 1; }
done
[ -x "$new_bin" ] || { echo "no server binary at $new_bin (build it first)" >&2; exit 1; }

# --- the old server, built once per ref (ccache makes a rebuild cheap)
old_commit="$(git -C "$root" rev-parse "$old_ref^{commit}")"
# The build folder sits inside the source tree as in a checkout, so ccache reuses the objects of
# any earlier build of the same sources.
old_bin="$old_dir/src/build/server/tavrel-server"
if [ "$(cat "$old_dir/commit" 2>/dev/null)" != "$old_commit" ] || [ ! -x "$old_bin" ]; then
  echo "building the old server ($old_commit)..."
  rm -rf "$old_dir/src"
  mkdir -p "$old_dir/src"
  git -C "$root" archive "$old_commit" | tar -x -C "$old_dir/src"
  cmake -S "$old_dir/src" -B "$old_dir/src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$old_dir/src/build" -j 2 --target tavrel-server >/dev/null
  echo "$old_commit" > "$old_dir/commit"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-bench-speed.XXXXXX")"
server_pid=""
nginx_pid=""
cleanup() {
  [ -z "$server_pid" ] || { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  [ -z "$nginx_pid" ] || { kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

export SESSION_SECRET="bench-$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')"
export DESKTOP_ENV_PLATFORM=bench LOG_LEVEL=warn HOME="$work" TAVREL_LOG_DIR="$work/logs"
mkdir -p "$work/web" && echo '<!doctype html><title>bench</title>' > "$work/web/index.html"
export WEB_ROOT="$work/web"
cd "$work"

# --- one seed for both: made with the old server's schema; the new one migrates it at start
export DATABASE_URL="file:$work/seed.db"
"$old_bin" migrate >/dev/null
printf 'bench-password\n' | "$old_bin" create-user --email student@bench.test --name Student --role STUDENT >/dev/null
echo "seeding..."
python3 "$root/bench/lib/seed-api.py" "$work/seed.db" student@bench.test > "$work/plans-old.txt"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

serve() {  # serve BIN NAME: a server on a copy of the seed; sets base, cookie, server_pid
  local bin="$1" name="$2" port jar="$work/$2.cookies" csrf _
  cp "$work/seed.db" "$work/$name.db"
  export DATABASE_URL="file:$work/$name.db"
  "$bin" serve --host 127.0.0.1 --port 0 > "$work/$name.out" 2>&1 &
  server_pid=$!
  port=""
  for _ in $(seq 300); do
    port="$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/$name.out" | grep -o '[0-9]*$' || true)"
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "the $name server did not start:" >&2; cat "$work/$name.out" >&2; exit 1; }
  base="http://127.0.0.1:$port"
  csrf="$(curl -s -c "$jar" -b "$jar" "$base/api/auth/csrf" | python3 -c 'import json,sys; print(json.load(sys.stdin)["csrfToken"])')"
  curl -s -c "$jar" -b "$jar" -o /dev/null --data-urlencode "csrfToken=$csrf" --data-urlencode "email=student@bench.test" \
    --data-urlencode "password=bench-password" --data-urlencode "json=true" "$base/api/auth/callback/credentials"
  cookie="$(awk '$6 ~ /session-token/ { printf "%s=%s; ", $6, $7 }' "$jar")"
  [ -n "$cookie" ] || { echo "sign-in failed on the $name server" >&2; exit 1; }
}

stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}

declare -A rps p99
measure() {  # measure KEY URL [wrk args...]: requests/s and p99 into rps[KEY], p99[KEY]
  local key="$1" url="$2" out="$work/wrk.out" status
  shift 2
  status="$(curl -s -o /dev/null -w '%{http_code}' -H "Cookie: $cookie" "$url")"
  [ "$status" = 200 ] || { echo "GET $url answered $status" >&2; exit 1; }
  wrk -t2 -c"$connections" -d"$duration" --latency "$@" "$url" > "$out"
  if grep -qE 'Non-2xx' "$out"; then grep -E 'Non-2xx' "$out" >&2; fi
  rps[$key]="$(awk '/Requests\/sec/ { print $2 }' "$out")"
  p99[$key]="$(awk '$1 == "99%" { print $2 }' "$out")"
}

# Browsers send these; the old server ignores them.
accept=(-H "Accept-Encoding: gzip, br")

for side in old new; do
  if [ "$side" = old ]; then bin="$old_bin"; else bin="$new_bin"; fi
  serve "$bin" "$side"
  echo "measuring the $side server..."
  measure "courses-$side" "$base/api/courses" -H "Cookie: $cookie" "${accept[@]}"
  measure "materials-$side" "$base/api/materials" -H "Cookie: $cookie" "${accept[@]}"
  if [ "$side" = new ]; then
    # The store as the new server migrated it: the hot reads' plans use indexes, no temporary B-tree.
    python3 "$root/bench/lib/seed-api.py" --plans-only "$work/new.db" student@bench.test > "$work/plans-new.txt"
    curl -s -D "$work/health.head" -o "$work/health.json" "$base/api/health"
    health_base="$base"
    break  # the new server keeps running for the health comparison below
  fi
  stop_server
done

# --- nginx serving the same bytes (and the same security headers) as a static file
mkdir -p "$work/nginx/www" "$work/nginx/tmp"
cp "$work/health.json" "$work/nginx/www/health"
nginx_port="$(free_port)"
{
  [ "$(id -u)" != 0 ] || echo "user root root;"
  echo "worker_processes auto; daemon off; pid $work/nginx/nginx.pid; error_log $work/nginx/error.log;"
  echo "events { worker_connections 1024; }"
  echo "http { access_log off; client_body_temp_path $work/nginx/tmp; proxy_temp_path $work/nginx/tmp;"
  echo "  fastcgi_temp_path $work/nginx/tmp; uwsgi_temp_path $work/nginx/tmp; scgi_temp_path $work/nginx/tmp;"
  echo "  server { listen 127.0.0.1:$nginx_port; root $work/nginx/www; default_type application/json;"
  grep -iE '^(x-|referrer-policy|permissions-policy|content-security-policy|strict-transport-security)' \
    "$work/health.head" | tr -d '\r' | sed -E 's/^([^:]+): (.*)$/    add_header \1 "\2" always;/'
  echo "  } }"
} > "$work/nginx/nginx.conf"
nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" 2>"$work/nginx/start.log" &
nginx_pid=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$nginx_port/health" >/dev/null && break; sleep 0.1; done
cookie=""
# The machine's load drifts: the two are measured in alternating rounds and the rounds averaged.
rounds=3
case "$duration" in
  *[0-9]s) round_duration="$(( ${duration%s} / rounds ))s" ;;
  *) round_duration="$duration" ;;
esac
health_sum=0
nginx_sum=0
health_p99=""
nginx_p99=""
full_duration="$duration"
duration="$round_duration"
for _ in $(seq "$rounds"); do
  measure "health-new" "$health_base/api/health"
  health_sum="$(python3 -c "print($health_sum + ${rps[health-new]})")"
  health_p99="$health_p99 ${p99[health-new]}"
  measure "health-nginx" "http://127.0.0.1:$nginx_port/health"
  nginx_sum="$(python3 -c "print($nginx_sum + ${rps[health-nginx]})")"
  nginx_p99="$nginx_p99 ${p99[health-nginx]}"
done
duration="$full_duration"
rps[health-new]="$(python3 -c "print(round($health_sum / $rounds, 2))")"
rps[health-nginx]="$(python3 -c "print(round($nginx_sum / $rounds, 2))")"
p99[health-new]="${health_p99# }"
p99[health-nginx]="${nginx_p99# }"
stop_server

echo "query plans on the new server's schema:"
sed 's/^/  /' "$work/plans-new.txt"
ratio() { python3 -c "import sys; a,b=float(sys.argv[1]),float(sys.argv[2]); print(f'{a/b:.2f}x' if b else '-')" "$1" "$2"; }
echo
echo "wrk: $connections connections, $duration each, same seed (old: ${old_commit:0:10})"
printf '%-22s %12s %10s %12s %10s %8s\n' "" "old req/s" "old p99" "new req/s" "new p99" "ratio"
for what in courses materials; do
  printf '%-22s %12s %10s %12s %10s %8s\n' "GET /api/$what" "${rps[$what-old]}" "${p99[$what-old]}" \
    "${rps[$what-new]}" "${p99[$what-new]}" "$(ratio "${rps[$what-new]}" "${rps[$what-old]}")"
done
echo "GET /api/health against nginx serving the same bytes ($rounds alternating rounds of $round_duration):"
echo "  tavrel-server: ${rps[health-new]} req/s (p99 per round: ${p99[health-new]})"
echo "  nginx:         ${rps[health-nginx]} req/s (p99 per round: ${p99[health-nginx]})"
echo "  ratio:         $(ratio "${rps[health-new]}" "${rps[health-nginx]}")"
