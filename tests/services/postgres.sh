#!/usr/bin/env bash
# Starts, reports and stops a throwaway PostgreSQL server on loopback for the tests.
#   postgres.sh start  -> prints the DATABASE_URL of a fresh, empty database
#   postgres.sh url    -> prints it again
#   postgres.sh stop   -> stops the server and removes its files
#   postgres.sh halt   -> stops the server process only, keeping its data (the fault scripts' outage)
#   postgres.sh resume -> starts it again on the same port
# Runs as root by starting the server as the `postgres` system user.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=service-common.sh
. "$here/service-common.sh"

state_file="$(service_state_file postgres)"

pg_bin() {
  local dir
  dir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  [ -n "$dir" ] || die "PostgreSQL server binaries not found (install the postgresql package)"
  printf '%s\n' "$dir"
}

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

launch() {
  as_pg "$1/pg_ctl" -D "$2/data" -l "$2/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $3 -k $2 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null 2>&1
}

start() {
  [ ! -e "$state_file" ] || die "postgres test server already running ($(cat "$state_file")); stop it first"
  local bin dir port password attempt
  bin="$(pg_bin)"
  dir="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-pg.XXXXXX")"
  [ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
  password="$(random_secret)"
  printf '%s\n' "$password" > "$dir/superuser.pw"
  [ "$(id -u)" -ne 0 ] || chown postgres: "$dir/superuser.pw"
  chmod 600 "$dir/superuser.pw"
  as_pg "$bin/initdb" -D "$dir/data" -U postgres --pwfile="$dir/superuser.pw" \
    --auth-local=peer --auth-host=scram-sha-256 -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; rm -rf "$dir"; die "initdb failed"; }
  rm -f "$dir/superuser.pw"

  for attempt in 1 2 3 4 5; do
    port="$(free_port)"
    if launch "$bin" "$dir" "$port"; then
      break
    fi
    port=""
  done
  [ -n "$port" ] || { cat "$dir/server.log" >&2; rm -rf "$dir"; die "PostgreSQL did not start"; }

  local db_password
  db_password="$(random_secret)$TRICKY_SECRET_SUFFIX"
  as_pg "$bin/psql" -X -q -h "$dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE tavrel LOGIN CREATEDB PASSWORD '$(sql_quote "$db_password")'" \
    -c "CREATE DATABASE tavrel_test OWNER tavrel ENCODING 'UTF8'" >/dev/null 2>&1 || {
    as_pg "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    die "could not create the test database"
  }
  printf 'dir=%s\nport=%s\nurl=postgresql://tavrel:%s@127.0.0.1:%s/tavrel_test\n' \
    "$dir" "$port" "$(url_encode_secret "$db_password")" "$port" > "$state_file"
  chmod 600 "$state_file"
  url
}

state_value() {
  [ -e "$state_file" ] || die "postgres test server is not running"
  sed -n "s/^$1=//p" "$state_file"
}

url() {
  state_value url
}

halt() {
  as_pg "$(pg_bin)/pg_ctl" -D "$(state_value dir)/data" -m fast -w -t 60 stop >/dev/null
}

resume() {
  launch "$(pg_bin)" "$(state_value dir)" "$(state_value port)" || die "PostgreSQL did not start again"
}

stop() {
  [ -e "$state_file" ] || return 0
  local dir
  dir="$(state_value dir)"
  if [ -d "$dir/data" ]; then
    as_pg "$(pg_bin)/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null 2>&1 || true
  fi
  case "$dir" in
    */tavrel-pg.*) rm -rf "$dir" ;;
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
