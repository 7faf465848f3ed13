#!/usr/bin/env bash
# Starts, reports and stops a throwaway MariaDB server on loopback for the tests.
#   mariadb.sh start  -> prints the DATABASE_URL of a fresh, empty database
#   mariadb.sh url    -> prints it again
#   mariadb.sh stop   -> stops the server and removes its files
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=service-common.sh
. "$here/service-common.sh"

state_file="$(service_state_file mariadb)"

find_tool() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return 0; fi
    if [ -x "/usr/sbin/$name" ]; then printf '/usr/sbin/%s\n' "$name"; return 0; fi
  done
  die "none of $* found (install the mariadb-server package)"
}

client() {
  "$(find_tool mariadb mysql)" --no-defaults --protocol=socket --socket="$1/mysqld.sock" -uroot "${@:2}"
}

alive() {
  "$(find_tool mariadb-admin mysqladmin)" --no-defaults --protocol=socket --socket="$1/mysqld.sock" \
    -uroot ping >/dev/null 2>&1
}

launch() {
  local dir="$1" port="$2" server
  server="$(find_tool mariadbd mysqld)"
  setsid "$server" --no-defaults --user=root --datadir="$dir/data" \
    --socket="$dir/mysqld.sock" --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" \
    --skip-networking=0 --bind-address=127.0.0.1 --port="$port" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_nopad_bin \
    --innodb-buffer-pool-size=64M --innodb-flush-log-at-trx-commit=0 --skip-log-bin \
    </dev/null >/dev/null 2>&1 &
  local pid=$! waited=0
  # Start-up time varies with the machine; wait while the process lives.
  while kill -0 "$pid" 2>/dev/null; do
    if alive "$dir"; then
      printf '%s\n' "$pid" > "$dir/server.pid"
      return 0
    fi
    sleep 0.2
    waited=$((waited + 1))
    [ $waited -lt 1500 ] || { kill "$pid" 2>/dev/null || true; return 1; }
  done
  return 1
}

start() {
  [ ! -e "$state_file" ] || die "mariadb test server already running ($(cat "$state_file")); stop it first"
  local dir port attempt
  dir="$(mktemp -d "${TMPDIR:-/tmp}/tavrel-mariadb.XXXXXX")"
  "$(find_tool mariadb-install-db mysql_install_db)" --no-defaults --user=root --datadir="$dir/data" \
    --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1 ||
    { cat "$dir/install.log" >&2; rm -rf "$dir"; die "mariadb-install-db failed"; }

  port=""
  for attempt in 1 2 3 4 5; do
    port="$(free_port)"
    if launch "$dir" "$port"; then break; fi
    port=""
  done
  [ -n "$port" ] || { cat "$dir/error.log" >&2; rm -rf "$dir"; die "MariaDB did not start"; }

  local password
  password="$(random_secret)$TRICKY_SECRET_SUFFIX"
  client "$dir" -e "CREATE DATABASE tavrel_test CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin;
    CREATE USER 'tavrel'@'127.0.0.1' IDENTIFIED BY '$(sql_quote "${password//\\/\\\\}")';
    GRANT ALL PRIVILEGES ON tavrel_test.* TO 'tavrel'@'127.0.0.1';" || {
    kill "$(cat "$dir/server.pid")" 2>/dev/null || true
    rm -rf "$dir"
    die "could not create the test database"
  }
  printf 'dir=%s\nport=%s\nurl=mysql://tavrel:%s@127.0.0.1:%s/tavrel_test\n' \
    "$dir" "$port" "$(url_encode_secret "$password")" "$port" > "$state_file"
  chmod 600 "$state_file"
  url
}

state_value() {
  [ -e "$state_file" ] || die "mariadb test server is not running"
  sed -n "s/^$1=//p" "$state_file"
}

url() {
  state_value url
}

stop() {
  [ -e "$state_file" ] || return 0
  local dir pid
  dir="$(state_value dir)"
  if [ -e "$dir/server.pid" ]; then
    pid="$(cat "$dir/server.pid")"
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      while kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
    fi
  fi
  case "$dir" in
    */tavrel-mariadb.*) rm -rf "$dir" ;;
  esac
  rm -f "$state_file"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  url) url ;;
  *) die "usage: $0 start|stop|url" ;;
esac
