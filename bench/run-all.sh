#!/usr/bin/env bash
# Runs every benchmark under bench/ that prints figures; each one builds what it needs.
set -uo pipefail
cd "$(dirname "$0")"
for script in *.sh *.mjs; do
  [ -e "$script" ] || continue
  [ "$script" = run-all.sh ] && continue
  # Half an hour by default: only on its own (make soak).
  [ "$script" = soak.sh ] && continue
  echo "=== $script"
  case "$script" in
    *.mjs) node "$script" ;;
    *) ./"$script" ;;
  esac
done
