#!/usr/bin/env bash
# Starts, reports and stops a throwaway Redis server on loopback for the tests.
#   redis.sh start  -> prints the REDIS_URL of a fresh, empty server (redis://:PASSWORD@127.0.0.1:PORT/0)
#   redis.sh url    -> prints it again
#   redis.sh stop   -> stops the server and removes its files
#   redis.sh halt   -> stops the server process only (the fault scripts' Redis outage)
#   redis.sh resume -> starts it again, empty, on the same port with the same password
# Nothing is persisted; a password keeps other local users out.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=service-common.sh
. "$here/service-common.sh"

state_file="$(service_state_file redis)"

state_value() {
  [ -e "$state_file" ] || die "redis test server is not running"
  sed -n "s/^$1=//p" "$state_file"
}

url() {
  state_value url
}

ping_ok() {
  REDISCLI_AUTH="$2" redis-cli -h 127.0.0.1 -p "$1" ping 2>/dev/null | grep -q PONG
}

launch() {
  redis-server "$1/redis.conf" --port "$2" --bind 127.0.0.1 --save '' --appendonly no \
    --daemonize yes --pidfile "$1/redis.pid" --dir "$1" --logfile "$1/redis.log" >/dev/null 2>&1
}

start() {
  [ ! -e "$state_file" ] || die "redis test server already running ($(state_value port)); stop it first"
  command -v redis-server >/dev/null || die "redis-server not found (install the redis-server package)"
  local dir port password attempt tries
  dir="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-redis.XXXXXX")"
  password="$(random_secret)"
  for attempt in 1 2 3 4 5; do
    port="$(free_port)"
    # The password goes in a config file, not on the command line where ps shows it.
    printf 'requirepass %s\n' "$password" > "$dir/redis.conf"
    chmod 600 "$dir/redis.conf"
    if launch "$dir" "$port"; then
      for tries in $(seq 1 100); do
        ping_ok "$port" "$password" && break 2
        sleep 0.05
      done
      [ -s "$dir/redis.pid" ] && kill "$(cat "$dir/redis.pid")" 2>/dev/null || true
    fi
    port=""
  done
  [ -n "$port" ] || { cat "$dir/redis.log" >&2 2>/dev/null; rm -rf "$dir"; die "Redis did not start"; }
  printf 'dir=%s\nport=%s\nurl=redis://:%s@127.0.0.1:%s/0\n' "$dir" "$port" "$password" "$port" > "$state_file"
  chmod 600 "$state_file"
  url
}

halt() {
  local dir pid tries
  dir="$(state_value dir)"
  if [ -s "$dir/redis.pid" ]; then
    pid="$(cat "$dir/redis.pid")"
    kill "$pid" 2>/dev/null || true
    for tries in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
}

resume() {
  local dir port password tries
  dir="$(state_value dir)"
  port="$(state_value port)"
  password="$(sed -n 's/^requirepass //p' "$dir/redis.conf")"
  launch "$dir" "$port" || die "Redis did not start again"
  for tries in $(seq 1 100); do
    ping_ok "$port" "$password" && return 0
    sleep 0.05
  done
  die "Redis did not answer after starting again"
}

stop() {
  [ -e "$state_file" ] || return 0
  local dir
  dir="$(state_value dir)"
  halt
  case "$dir" in
    */tavrel-redis.*) rm -rf "$dir" ;;
  esac
  rm -f "$state_file"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  url) url ;;
  halt) halt ;;
  resume) resume ;;
  *) die "usage: $0 start|stop|url|halt|resume" ;;
esac
