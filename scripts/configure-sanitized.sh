#!/usr/bin/env bash
# Configures the sanitized tree (clang; AddressSanitizer + UndefinedBehaviorSanitizer) that the asan stage
# (the server and its unit tests) and the fuzz targets share, so its libraries compile once.
#   scripts/configure-sanitized.sh DIR
# A tree already configured with these settings is left alone (its build re-runs CMake when a list
# file changes), so a build may run beside tests that use the same tree.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
# Line tables (-g1) are all the sanitizers' reports need, and compile a good deal faster than -g. Without
# optimisation the tree compiles in about two thirds of the processor time -O1 takes; the checks and the
# short fuzz runs barely notice.
args=(-G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O0" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O0"
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAVREL_FUZZ=ON -DTAVREL_BUILD_SHELL=OFF)
stamp="$dir/sanitized-tree-settings"
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "${args[*]}" ] && [ -f "$dir/build.ninja" ] && exit 0
# A tree configured for another compiler cannot switch in place.
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
cmake -S . -B "$dir" "${args[@]}" >/dev/null
echo "${args[*]}" >"$stamp"
