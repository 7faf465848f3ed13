#!/usr/bin/env bash
# tavrel-desktop connected to a school's server (a second server on this machine), under Xvfb:
#   - an https address whose certificate the system does not trust is refused (the program stays on
#     this computer);
#   - school mode: the window shows the school's portal, a sign-in there survives a restart (the cookie
#     store persists), and with the school stopped the window shows its offline banner.
# The school server speaks plain http on the loopback interface: the test setting
# TAVREL_DESKTOP_TEST_ALLOW_HTTP_LOOPBACK=1 allows that for this test alone.
# Usage: school_test.sh TAVREL_DESKTOP TAVREL_SERVER WEB_DIST
set -euo pipefail
bin=$(realpath "$1")
server_bin=$(realpath "$2")
web_dist=$(realpath "$3")
work=$(mktemp -d)
xvfb_pid= server_pid= tls_pid=
cleanup() {
  for pid in $server_pid $tls_pid $xvfb_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  # The web view's helper processes may still be writing their caches as they end.
  rm -rf "$work" 2>/dev/null || rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work"/out.txt "$work"/err.txt "$work"/server.log >&2 2>/dev/null || true
  exit 1
}
# Waits (bounded) until FILE has a line matching PATTERN while process PID lives.
wait_for_line() {
  for _ in $(seq 300); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

for display in $(seq 141 199); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
  Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -S "/tmp/.X11-unix/X$display" ] && break
  xvfb_pid=
done
[ -n "$xvfb_pid" ] || fail "could not start Xvfb"
unset DATABASE_URL SESSION_SECRET PORT TAVREL_DESKTOP_TEST_SCREENSHOT
export DISPLAY=":$display" XDG_DATA_HOME="$work/data" HOME="$work/home" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"

desktop() {  # desktop SCRIPT_BODY: runs the program once with the page script; leaves its output
  printf '%s\n' "$1" >"$work/script.js"
  local status=0
  TAVREL_DESKTOP_TEST_SCRIPT="$work/script.js" "$bin" >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" -eq 0 ] || fail "tavrel-desktop exited with $status"
}
result() { sed -n 's/^TAVREL-TEST-RESULT //p' "$work/out.txt"; }

# 1. A school whose certificate nobody vouches for: refused, the program stays on this computer.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout "$work/key.pem" \
  -out "$work/cert.pem" >/dev/null 2>&1
tls_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
openssl s_server -accept "127.0.0.1:$tls_port" -www -cert "$work/cert.pem" -key "$work/key.pem" \
  >"$work/tls.log" 2>&1 &
tls_pid=$!
wait_for_line "$work/tls.log" ACCEPT "$tls_pid" || fail "the TLS server did not start"
TAVREL_DESKTOP_TEST_PORTAL_ANSWER="school https://127.0.0.1:$tls_port" desktop 'return { origin: location.origin };'
grep -q "certificate is not trusted" "$work/out.txt" "$work/err.txt" || fail "no refusal of the untrusted certificate"
grep -q '"mode":"local"' "$XDG_DATA_HOME/tavrel/portal.json" || fail "an untrusted school was kept"
kill "$tls_pid"; wait "$tls_pid" 2>/dev/null || true; tls_pid=
export XDG_DATA_HOME="$work/school-data" XDG_CACHE_HOME="$work/school-cache"  # a first start again

# 2. The school's server, with an account.
mkdir -p "$work/school"
start_school() {
  (cd "$work/school" && SESSION_SECRET=school-test-secret-0123456789abcdef DATABASE_URL="file:$work/school/school.db" \
    WEB_ROOT="$web_dist" exec "$server_bin" serve --host 127.0.0.1 --port "${school_port:-0}") >"$work/server.log" 2>&1 &
  server_pid=$!
  wait_for_line "$work/server.log" '^tavrel-server listening on' "$server_pid" || fail "the school's server did not start"
  school_port=$(sed -n 's|^tavrel-server listening on http://127.0.0.1:\([0-9]*\)$|\1|p' "$work/server.log")
}
start_school
printf 'School-test-1\n' | (cd "$work/school" && DATABASE_URL="file:$work/school/school.db" \
  "$server_bin" create-user --email pia@school.test --name Pia) >/dev/null || fail "create-user"
export TAVREL_DESKTOP_TEST_ALLOW_HTTP_LOOPBACK=1
school="http://127.0.0.1:$school_port"

# 3. First start: connect to the school and sign in there.
TAVREL_DESKTOP_TEST_PORTAL_ANSWER="school $school" desktop "
const csrf = await (await fetch('/api/auth/csrf')).json();
const form = new URLSearchParams({ email: 'pia@school.test', password: 'School-test-1', csrfToken: csrf.csrfToken, json: 'true' });
await fetch('/api/auth/callback/credentials', { method: 'POST', body: form });
const session = await (await fetch('/api/auth/session')).json();
return { origin: location.origin, email: session?.user?.email ?? null };"
[[ $(result) == *"\"origin\":\"$school\""* ]] || fail "the window does not show the school's portal: $(result)"
[[ $(result) == *'"email":"pia@school.test"'* ]] || fail "no sign-in at the school: $(result)"
grep -q "\"school\":\"$school\"" "$XDG_DATA_HOME/tavrel/portal.json" || fail "the choice was not kept"

# 4. Restart: the school again, still signed in; no server of its own started.
desktop "const session = await (await fetch('/api/auth/session')).json();
return { origin: location.origin, email: session?.user?.email ?? null };"
[[ $(result) == *'"email":"pia@school.test"'* ]] || fail "not signed in after a restart: $(result)"
[ ! -e "$XDG_DATA_HOME/tavrel/tavrel.db" ] || fail "school mode opened a store of its own"

# 5. The school stopped: the window says it is offline.
kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=
desktop 'return { online: navigator.onLine };'
grep -q '^TAVREL-TEST-OFFLINE-BANNER shown' "$work/out.txt" || fail "no offline banner with the school stopped"

# 6. The school back: the banner is gone and the session is still there.
start_school
desktop "const session = await (await fetch('/api/auth/session')).json();
return { email: session?.user?.email ?? null };"
grep -q '^TAVREL-TEST-OFFLINE-BANNER hidden' "$work/out.txt" || fail "the offline banner stayed"
[[ $(result) == *'"email":"pia@school.test"'* ]] || fail "not signed in once the school is back: $(result)"
echo "PASS: school mode (untrusted certificate refused, sign-in kept over a restart, offline banner)"
