#!/usr/bin/env bash
# Starts tavrel-server for local use. SESSION_SECRET and AI_SETTINGS_SECRET come from the
# environment, else from files under data/ that are generated once (mode 0600) and reused, so
# sessions and saved AI keys survive restarts.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/server/tavrel-server}
shift || true
mkdir -p data
# Sets the variable $1 from the file data/$2, generated once when it is missing.
secret_from_file() {
  local name=$1 file=data/$2
  if [ -z "${!name:-}" ]; then
    if [ ! -s "$file" ]; then
      (umask 077 && head -c 48 /dev/urandom | base64 | tr -d '\n' > "$file")
    fi
    chmod 600 "$file"
    export "$name=$(cat "$file")"
  fi
}
secret_from_file SESSION_SECRET session-secret
secret_from_file AI_SETTINGS_SECRET ai-settings-secret
export DATABASE_URL=${DATABASE_URL:-file:./data/tavrel.db}
exec "$bin" serve "$@"
