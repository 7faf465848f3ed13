#!/usr/bin/env bash
# The flashcard parameter fit on 20,000 simulated reviews: seconds taken (must stay under 5) and the
# held-back log-loss before and after. Builds build/bench/memory_fit/tavrel-memory-fit-bench.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVREL_BUILD_DIR:-$root/build}"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tavrel-memory-fit-bench >/dev/null
"$build/bench/memory_fit/tavrel-memory-fit-bench"
