#!/usr/bin/env bash
# tavrel-desktop's built-in asset table: lookup time per key (ns) over every key, and lookup plus
# decompression per file.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
[ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target tavrel-desktop-asset-bench >/dev/null
"$BUILD_DIR/shell/tavrel-desktop-asset-bench"
