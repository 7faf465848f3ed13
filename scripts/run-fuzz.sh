#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitized tree (clang, AddressSanitizer + UndefinedBehaviorSanitizer;
# the one the asan stage uses) and runs each.
#   scripts/run-fuzz.sh short   a bounded number of runs per target over its seeds and past crashes
#                               (part of `make test`)
#   scripts/run-fuzz.sh [long]  FUZZ_SECONDS (default 300) per target, growing a corpus under the build
#                               folder (`make fuzz`)
#   scripts/run-fuzz.sh build   only builds them
# A crash leaves its input in $FUZZ_DIR/crashes/; fix the fault and copy the input to
# fuzz/regressions/<target>/ so every later run replays it.
set -uo pipefail
cd "$(dirname "$0")/.."
FUZZ_DIR=${FUZZ_DIR:-${ASAN_DIR:-build-asan}}
JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-300}
FUZZ_RUNS=${FUZZ_RUNS:-20000}
mode=${1:-long}
targets=(http_request json_body engine_packets socket_packets session_cookie bulk_import multipart_form)

scripts/configure-sanitized.sh "$FUZZ_DIR" || exit 1
cmake --build "$FUZZ_DIR" -j "$JOBS" --target "${targets[@]/#/fuzz_}" || exit 1
[ "$mode" = build ] && exit 0

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$FUZZ_DIR/crashes"
failed=()
for target in "${targets[@]}"; do
  binary="$FUZZ_DIR/fuzz/fuzz_$target"
  seeds="fuzz/corpus/$target"
  regressions="fuzz/regressions/$target"
  echo "=== fuzz $target ($mode)"
  # Past crashes first: each input runs once.
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$binary" "$regressions"/* >/dev/null 2>"$FUZZ_DIR/crashes/$target.log" || {
      cat "$FUZZ_DIR/crashes/$target.log"
      failed+=("$target")
      continue
    }
  fi
  # New inputs go to the first folder: one under the build folder, never the seeds.
  if [ "$mode" = short ]; then
    limit=(-runs="$FUZZ_RUNS")
    corpus="$FUZZ_DIR/corpus-short/$target"
    rm -rf "$corpus"
  else
    limit=(-max_total_time="$FUZZ_SECONDS")
    corpus="$FUZZ_DIR/corpus/$target"
  fi
  mkdir -p "$corpus"
  # -seed fixed in short runs, so that a run of `make test` can be repeated exactly.
  seed=()
  [ "$mode" = short ] && seed=(-seed=1)
  if ! "$binary" "${limit[@]}" "${seed[@]}" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$FUZZ_DIR/crashes/$target-" -print_final_stats=1 "$corpus" "$seeds" \
    2>"$FUZZ_DIR/crashes/$target.log"; then
    tail -n 60 "$FUZZ_DIR/crashes/$target.log"
    failed+=("$target")
  else
    grep -E "stat::number_of_executed_units|cov:" "$FUZZ_DIR/crashes/$target.log" | tail -n 2
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]} (inputs in $FUZZ_DIR/crashes/)"
  exit 1
fi
