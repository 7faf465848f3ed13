#!/usr/bin/env bash
# tavrel-desktop without a display stops with status 101 and says that running the application failed,
# before it starts a server or touches the store.
# Usage: start_failure_test.sh TAVREL_DESKTOP
set -euo pipefail
bin=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$work/data" HOME="$work" "$bin" >"$work/out.txt" 2>"$work/err.txt" ||
  status=$?
cat "$work/err.txt"
[ "$status" -eq 101 ] || { echo "FAIL: exit status $status, expected 101"; exit 1; }
grep -q '^tavrel-desktop: running the application failed: cannot open the display$' "$work/err.txt" ||
  { echo "FAIL: no failure message"; exit 1; }
[ ! -e "$work/data/tavrel/tavrel.db" ] || { echo "FAIL: the store was opened"; exit 1; }
echo "PASS"
