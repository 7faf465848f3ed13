#!/usr/bin/env bash
# Real-window test of tavrel-desktop: starts it under a private Xvfb display with a fresh data folder,
# lets tests/desktop/window_test.js register and sign in through the window and call shell commands,
# keeps the window's snapshot as an artifact, and checks the store and the session secret it left.
# Usage: window_test.sh TAVREL_DESKTOP ARTIFACT_DIR
set -euo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$2"
artifacts=$(realpath "$2")  # the program works inside its data folder
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- shell output" >&2
  cat "$work/out.txt" "$work/err.txt" >&2 2>/dev/null || true
  exit 1
}

# A display number nobody uses; Xvfb refuses a taken one, so try the next on failure.
for display in $(seq 87 140); do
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

email="desktop-$(date +%s)-$$@example.com"
password="window-test-$$"
sed -e "s/@EMAIL@/$email/" -e "s/@PASSWORD@/$password/" "$here/window_test.js" >"$work/script.js"
export DISPLAY=":$display" XDG_DATA_HOME="$work/data" HOME="$work/home"
export TAVREL_DESKTOP_TEST_SCRIPT="$work/script.js" TAVREL_DESKTOP_TEST_SCREENSHOT="$artifacts/desktop-signed-in.png"
# The first start asks where the portal is: this computer.
export TAVREL_DESKTOP_TEST_PORTAL_ANSWER=local
unset DATABASE_URL SESSION_SECRET PORT
mkdir -p "$HOME"
rm -f "$TAVREL_DESKTOP_TEST_SCREENSHOT"

status=0
"$bin" >"$work/out.txt" 2>"$work/err.txt" || status=$?
cp "$work/out.txt" "$artifacts/desktop-output.txt"
cp "$work/err.txt" "$artifacts/desktop-errors.txt"
[ "$status" -eq 0 ] || fail "tavrel-desktop exited with $status"
result=$(sed -n 's/^TAVREL-TEST-RESULT //p' "$work/out.txt")
[ -n "$result" ] || fail "the page script did not finish"
echo "page script: $result"

expect() {  # expect NAME JSON-FRAGMENT
  [[ "$result" == *"$2"* ]] || fail "$1: expected $2"
}
expect "no global scripting object" '"desktop":"undefined"'
expect "no message handlers among the page's globals" '"webkit":"undefined"'
expect "inner size answered" '"innerSize":"800x600"'
expect "app version answered" '"version":"0.1.0"'
expect "set-size refused" '"setSizeRefused":"command window.set_size is not allowed"'
expect "macOS-only command unsupported" '"templateUnsupported":"command tray.set_icon_as_template is unsupported on this platform"'
expect "menu bar" '"menuBar":"shown"'
expect "tray icon" '"tray":"true:true"'
expect "unknown command refused" '"aiProbeRefused":"command core.check_ai_availability is not allowed"'
expect "event round trip" '"event":"1:window-test:desktop"'
expect "signed in" "\"sessionEmail\":\"$email\""
expect "student dashboard" '"finalPath":"/dashboard/student"'

[ -s "$TAVREL_DESKTOP_TEST_SCREENSHOT" ] || fail "no snapshot"
[ "$(head -c 8 "$TAVREL_DESKTOP_TEST_SCREENSHOT" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the snapshot is not a PNG"

folder="$XDG_DATA_HOME/tavrel"
[ "$(stat -c %a "$folder/session-secret")" = 600 ] || fail "the session secret is not private (mode 0600)"
grep -q '"mode":"local"' "$folder/portal.json" || fail "the choice of this computer was not kept"
stored=$(sqlite3 "$folder/tavrel.db" "SELECT count(*) FROM users WHERE email = '$email';" 2>&1) ||
  fail "cannot read the store: $stored"
[ "$stored" = 1 ] || fail "the store does not hold the new account ($stored)"

# Started again, the program finds the same store, session secret and cookies: still signed in.
cat >"$work/again.js" <<'JS'
for (let i = 0; i < 1200 && !document.querySelector('h1'); i++) await new Promise((r) => setTimeout(r, 50));
const session = await (await fetch('/api/auth/session')).json();
return { sessionEmail: session?.user?.email ?? null };
JS
# Port 3000 held by another program this time: the portal moves to a free port and the window follows.
holder=
if command -v python3 >/dev/null; then
  python3 -c 'import socket,sys,time
s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1",3000)); s.listen(); print("held", flush=True); time.sleep(600)' \
    >"$work/holder.txt" 2>/dev/null &
  holder=$!
  for _ in $(seq 50); do grep -q held "$work/holder.txt" 2>/dev/null && break; kill -0 "$holder" 2>/dev/null || break; sleep 0.1; done
fi
status=0
TAVREL_DESKTOP_TEST_SCRIPT="$work/again.js" TAVREL_DESKTOP_TEST_SCREENSHOT= "$bin" >"$work/out.txt" 2>"$work/err.txt" ||
  status=$?
[ -n "$holder" ] && { kill "$holder" 2>/dev/null || true; }
[ "$status" -eq 0 ] || fail "the second start exited with $status"
if grep -q held "$work/holder.txt" 2>/dev/null; then
  grep -q 'Port 3000 is taken' "$work/out.txt" "$work/err.txt" || fail "port 3000 was held, yet no move to a free port"
fi
grep -q "^TAVREL-TEST-RESULT {\"sessionEmail\":\"$email\"}" "$work/out.txt" || fail "not signed in after a restart"
echo "PASS: window, commands, sign-in, snapshot ($TAVREL_DESKTOP_TEST_SCREENSHOT), store and restart"
