#!/usr/bin/env bash
# Installs the web client's npm packages (only when the lock file changed) and builds web/dist.
set -euo pipefail
cd "$(dirname "$0")/../web"
stamp=node_modules/.installed-lock
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
npm run build
