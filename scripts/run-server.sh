#!/usr/bin/env bash
# Starts tavrel-server for local use. SESSION_SECRET comes from the environment, else from a file
# under data/ that is generated once (mode 0600) and reused, so sessions survive restarts.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/server/tavrel-server}
shift || true
mkdir -p data
if [ -z "${SESSION_SECRET:-}" ]; then
  secret_file=data/session-secret
  if [ ! -s "$secret_file" ]; then
    (umask 077 && head -c 48 /dev/urandom | base64 | tr -d '\n' > "$secret_file")
  fi
  chmod 600 "$secret_file"
  SESSION_SECRET=$(cat "$secret_file")
  export SESSION_SECRET
fi
export DATABASE_URL=${DATABASE_URL:-file:./data/tavrel.db}
exec "$bin" serve "$@"
