#!/usr/bin/env bash
# Runs the test suites. Stages: server (release build's CTest), asan (server tests under
# AddressSanitizer + UBSan), dialects (store tests on PostgreSQL and MariaDB), web (type-check, lint,
# unit and end-to-end tests of the web client), desktop (the shell under Xvfb), cluster (three servers
# behind nginx on PostgreSQL and Redis), package (the Debian packages installed, upgraded and purged in a
# throw-away copy of this machine), fuzz (a short run of each fuzz target); "all" runs every one
# and fails when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ASAN_DIR=${ASAN_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
failed=()
timings=()

stage() {
  local name=$1
  shift
  echo "=== $name"
  local start=$SECONDS
  local result=passed
  if ! "$@"; then
    result=FAILED
    failed+=("$name")
  fi
  echo "=== $name: $result ($((SECONDS - start)) s)"
  timings+=("$(printf '%-10s %-7s %5d s' "$name" "$result" $((SECONDS - start)))")
}

print_timings() {
  echo "=== Stage times"
  printf '%s\n' "${timings[@]}"
  echo "total      $SECONDS s"
}

# SERVER_SKIP: labels the server stage leaves out (in "all" the HTTP-level tests, which the asan stage
# runs against the sanitized server and the dialects stage against this build on PostgreSQL).
server_tests() {
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" -LE "${SERVER_SKIP:-desktop}"
}

# The sanitizers watch the code that takes outside input: the server itself (driven by the HTTP-level
# and real-time tests), request parsing and routing, the real-time packet decoders, session tokens,
# the store, the static file server and the AI answer stream reader. Only these are built here.
ASAN_TARGETS=(tavrel-server tavrel-conformance-server core_tests realtime_tests auth_tests model_tests
  web_serving_tests ai_tests)

asan_run() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 "$@"
}

asan_build() {
  scripts/configure-sanitized.sh "$ASAN_DIR" && cmake --build "$ASAN_DIR" -j "$JOBS" --target "${ASAN_TARGETS[@]}"
}

asan_checks() {
  local status=0
  # Test programs this stage does not build show up as *_NOT_BUILT.
  asan_run ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$JOBS" -LE 'desktop|dialects|http' -E '_NOT_BUILT$' ||
    status=1
  # The HTTP-level test programs only speak HTTP: the release build's copies drive the sanitized server.
  TAVREL_TEST_SERVER_BIN="$PWD/$ASAN_DIR/server/tavrel-server" \
    asan_run ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" -L http || status=1
  return $status
}

asan_tests() {
  asan_build && asan_checks
}

# In "all" the sanitized tree builds beside the dialect, web and desktop stages at the lowest CPU priority:
# it takes only the time they leave idle (waiting for databases and the browser). What the asan checks
# need comes first; the fuzz targets, from the same libraries, build next, beside the checks.
start_sanitizer_build() {
  asan_log=$(mktemp)
  fuzz_build_log=$(mktemp)
  sanitizer_started=$SECONDS
  # The build reports each step's end ("status seconds") on a pipe: held open here, it takes the lines
  # without blocking the build, and each stage reads its line when it needs the step.
  local pipe
  pipe=$(mktemp -u)
  mkfifo "$pipe" && exec {sanitizer_steps}<>"$pipe" && rm -f "$pipe"
  (
    renice -n 19 -p "$BASHPID" >/dev/null
    asan_build >"$asan_log" 2>&1
    status=$?
    echo "$status $SECONDS" >&"$sanitizer_steps"
    # After a failed step the fuzz stage builds (and reports) it again itself.
    [ $status = 0 ] && scripts/run-fuzz.sh build >"$fuzz_build_log" 2>&1
    echo "$? $SECONDS" >&"$sanitizer_steps"
  ) &
}

# Waits for the sanitized tree's next step; prints its time, and its log's tail when it failed.
finish_build_step() {
  local name=$1 log=$2 status finished
  read -r status finished <&"$sanitizer_steps"
  echo "($name: $((finished - sanitizer_started)) s since the sanitized tree started building beside the other stages)"
  timings+=("$(printf '%-10s %-7s %5d s' "$name" "$([ "$status" = 0 ] && echo "done" || echo FAILED)" \
    $((finished - sanitizer_started)))")
  [ "$status" = 0 ] || tail -n 100 "$log"
  rm -f "$log"
  return "$status"
}

finish_asan_tests() {
  finish_build_step asan-build "$asan_log" && asan_checks
}

finish_fuzz_tests() {
  finish_build_step fuzz-build "$fuzz_build_log"
  fuzz_tests
}

dialect_tests() {
  [ -x server/model/tests/run-all-dialects.sh ] || return 0
  server/model/tests/run-all-dialects.sh "$BUILD_DIR" || return 1
  # The HTTP-level tests once more, each server on a fresh PostgreSQL database.
  local instance="http-pg-$$" url status
  url=$(TAVREL_SERVICE_INSTANCE=$instance tests/services/postgres.sh start) || return 1
  TAVREL_TEST_PG_URL="$url" ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" -L http
  status=$?
  TAVREL_SERVICE_INSTANCE=$instance tests/services/postgres.sh stop
  return $status
}

web_tests() {
  [ -f web/package.json ] || return 0
  # The budget reads the built client (make build, or npm run build in web/).
  (cd web && npm run typecheck && npm run lint && npm test && npm run budget) &&
    (cd web && TAVREL_SERVER_BIN="$PWD/../$BUILD_DIR/server/tavrel-server" npm run e2e)
}

cluster_tests() {
  [ -f tests/deploy/cluster.test.mjs ] || return 0
  [ -d tests/realtime/node_modules ] || (cd tests/realtime && npm ci --no-audit --no-fund) || return 1
  (cd tests/deploy && TAVREL_SERVER_BIN="$PWD/../../$BUILD_DIR/server/tavrel-server" node --test cluster.test.mjs)
}

fuzz_tests() {
  scripts/run-fuzz.sh short
}

package_tests() {
  local log="$BUILD_DIR/packages/cpack.log"
  mkdir -p "$BUILD_DIR/packages"
  rm -f "$BUILD_DIR"/packages/*.deb
  if ! (cd "$BUILD_DIR" && cpack -G DEB) >"$log" 2>&1; then
    tail -n 50 "$log"
    return 1
  fi
  tests/package/install_test.sh "$BUILD_DIR/packages"
}

desktop_tests() {
  ctest --test-dir "$BUILD_DIR" --output-on-failure -L 'desktop'
}

case "${1:-all}" in
  server) stage server server_tests ;;
  asan) stage asan asan_tests ;;
  dialects) stage dialects dialect_tests ;;
  web) stage web web_tests ;;
  desktop) stage desktop desktop_tests ;;
  cluster) stage cluster cluster_tests ;;
  package) stage package package_tests ;;
  fuzz) stage fuzz fuzz_tests ;;
  all)
    SERVER_SKIP='desktop|http' stage server server_tests
    start_sanitizer_build
    stage dialects dialect_tests
    stage cluster cluster_tests
    stage web web_tests
    stage desktop desktop_tests
    stage package package_tests
    stage asan finish_asan_tests
    stage fuzz finish_fuzz_tests
    print_timings
    ;;
  *) echo "unknown stage: $1" >&2; exit 2 ;;
esac

if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed stages: ${failed[*]}"
  exit 1
fi
echo "All test stages passed."
