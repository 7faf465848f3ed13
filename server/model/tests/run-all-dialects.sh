#!/usr/bin/env bash
# Runs the store tests on SQLite, PostgreSQL and MariaDB: starts throwaway database servers on
# loopback, runs model_tests against them and stops them again, whatever the outcome.
#   run-all-dialects.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build_dir="${1:-build}"
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
tests_bin="$build_dir/server/model/model_tests"
[ -x "$tests_bin" ] || { echo "model_tests not built: $tests_bin" >&2; exit 1; }

services="$root/tests/services"
# Our own instance names, so parallel runs and a developer's running copies don't collide.
export TAVREL_SERVICE_INSTANCE="model-tests-$$"

cleanup() {
  "$services/postgres.sh" stop || true
  "$services/mariadb.sh" stop || true
}
trap cleanup EXIT INT TERM

pg_url="$("$services/postgres.sh" start)"
mysql_url="$("$services/mariadb.sh" start)"

TAVREL_TEST_PG_URL="$pg_url" TAVREL_TEST_MYSQL_URL="$mysql_url" "$tests_bin" --gtest_brief=1
