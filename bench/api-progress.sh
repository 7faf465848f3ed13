#!/usr/bin/env bash
# GET /api/analytics/progress for a signed-in student on a seeded SQLite store, measured with wrk:
# requests/s, p50/p99 latency and the server's peak RSS, plus the store's plan for the query.
#
# Usage: bench/api-progress.sh [--duration 10s] [--connections 16] [--period 30d]
#   TAVREL_SERVER_BIN=path   the server binary (default build/server/tavrel-server)
# Seeds 300 users, 50 courses, 3000 enrollments, 3000 materials and 90 days of activity for each
# student. Rate limiting is switched off (DESKTOP_ENV_PLATFORM) so that wrk measures the endpoint.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
server_bin="${TAVREL_SERVER_BIN:-$root/build/server/tavrel-server}"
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
for tool in wrk curl python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (apt-get install $tool)" >&2; exit 1; }
done
[ -x "$server_bin" ] || { echo "no server binary at $server_bin (build it first)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-bench-progress.XXXXXX")"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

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
python3 - "$work/bench.db" <<'PY'
import random, secrets, sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
now = int(time.time() * 1000)
day = 86_400_000
rid = lambda: "b" + secrets.token_hex(12)
random.seed(7)
me = db.execute("SELECT id FROM users WHERE email = 'student@bench.test'").fetchone()[0]
users = [(rid(), f"user{i}@bench.test", f"User {i}", "TEACHER" if i < 30 else "STUDENT") for i in range(300)]
db.executemany("INSERT INTO users (id, email, name, password, role, created_at, updated_at) VALUES (?,?,?,NULL,?,?,?)",
               [(u, e, n, r, now, now) for u, e, n, r in users])
teachers = [u[0] for u in users if u[3] == "TEACHER"]
students = [u[0] for u in users if u[3] == "STUDENT"] + [me]
courses = [(rid(), f"Course {i}", "About it", random.choice(teachers)) for i in range(50)]
db.executemany("INSERT INTO courses (id, title, description, teacher_id, created_at, updated_at) VALUES (?,?,?,?,?,?)",
               [c + (now, now) for c in courses])
pairs = set()
while len(pairs) < 3000:
    pairs.add((random.choice(courses)[0], random.choice(students)))
db.executemany("INSERT INTO course_enrollments (id, course_id, student_id, status, enrolled_at) VALUES (?,?,?,'active',?)",
               [(rid(), c, s, now) for c, s in pairs])
db.executemany("INSERT INTO materials (id, title, type, content, course_id, teacher_id, student_id, completed, created_at) "
               "VALUES (?,?,'text',?,?,?,NULL,0,?)",
               [(rid(), f"Material {i}", "x" * 200, random.choice(courses)[0], random.choice(teachers), now)
                for i in range(3000)])
db.executemany("INSERT INTO daily_activities (id, student_id, activity_date, points_earned) VALUES (?,?,?,?)",
               [(rid(), s, now - d * day, random.randint(0, 50)) for s in students for d in range(90)])
db.execute("INSERT INTO user_analytics (id, user_id, total_points, current_streak, average_score) VALUES (?,?,?,?,?)",
           (rid(), me, 1234, 5, 87.5))
db.commit()
print("query plan of the activity read:")
for row in db.execute("EXPLAIN QUERY PLAN SELECT * FROM daily_activities WHERE student_id = ? "
                      "AND activity_date >= ? AND activity_date <= ? ORDER BY activity_date", (me, now - 30 * day, now)):
    print("  ", row[-1])
PY

"$server_bin" serve --host 127.0.0.1 --port 0 > "$work/server.out" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 300); do
  port="$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/server.out" | grep -o '[0-9]*$' || true)"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the server did not start:" >&2; cat "$work/server.out" >&2; exit 1; }
base="http://127.0.0.1:$port"

jar="$work/cookies"
csrf="$(curl -s -c "$jar" -b "$jar" "$base/api/auth/csrf" | python3 -c 'import json,sys; print(json.load(sys.stdin)["csrfToken"])')"
curl -s -c "$jar" -b "$jar" -o /dev/null --data-urlencode "csrfToken=$csrf" --data-urlencode "email=student@bench.test" \
  --data-urlencode "password=bench-password" --data-urlencode "json=true" "$base/api/auth/callback/credentials"
cookie="$(awk '$6 ~ /session-token/ { printf "%s=%s; ", $6, $7 }' "$jar")"
[ -n "$cookie" ] || { echo "sign-in failed" >&2; exit 1; }
url="$base/api/analytics/progress?period=$period"
status="$(curl -s -o /dev/null -w '%{http_code}' -H "Cookie: $cookie" "$url")"
[ "$status" = 200 ] || { echo "GET $url answered $status" >&2; exit 1; }

echo "wrk: $connections connections for $duration on GET /api/analytics/progress?period=$period"
wrk -t2 -c"$connections" -d"$duration" --latency -H "Cookie: $cookie" "$url" > "$work/wrk.out"
rps="$(awk '/Requests\/sec/ { print $2 }' "$work/wrk.out")"
p50="$(awk '$1 == "50%" { print $2 }' "$work/wrk.out")"
p99="$(awk '$1 == "99%" { print $2 }' "$work/wrk.out")"
errors="$(grep -E 'Non-2xx|Socket errors' "$work/wrk.out" || true)"
rss="$(awk '/VmHWM/ { print $2 " " $3 }' "/proc/$server_pid/status")"
echo "requests/s: $rps"
echo "latency p50: $p50  p99: $p99"
echo "peak RSS: $rss"
[ -z "$errors" ] || echo "$errors"
