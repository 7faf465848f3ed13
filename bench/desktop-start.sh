#!/usr/bin/env bash
# tavrel-desktop: cold start to the landing page's first paint, and the executable's size. Each run
# starts the program on a private Xvfb display with a fresh data folder (first launch: the store is
# created and migrated) and measures from the launch to the paint of the landing page's content.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-5}
bin="$BUILD_DIR/shell/tavrel-desktop"
[ -x "$bin" ] || { cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null && cmake --build "$BUILD_DIR" --target tavrel-desktop; }
bin=$(realpath "$bin")

work=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for display in $(seq 141 190); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
  Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  [ -S "/tmp/.X11-unix/X$display" ] && break
  xvfb_pid=
done
[ -n "$xvfb_pid" ] || { echo "cannot start Xvfb" >&2; exit 1; }

# The moment (epoch ms) the landing page's heading has been painted: two animation frames after it is
# in the document. First contentful paint comes from the page's paint timing when the engine has it.
cat >"$work/paint.js" <<'JS'
while (!(location.pathname === '/landing' && document.querySelector('h1'))) await new Promise((r) => setTimeout(r, 2));
await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
const fcp = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
return { painted: performance.timeOrigin + performance.now(), fcp: fcp ? performance.timeOrigin + fcp.startTime : null };
JS

results=()
for run in $(seq "$RUNS"); do
  rm -rf "$work/data" && mkdir -p "$work/data"
  start=$(date +%s%3N)
  out=$(DISPLAY=":$display" XDG_DATA_HOME="$work/data" LOG_LEVEL=warn TAVREL_DESKTOP_TEST_SCRIPT="$work/paint.js" \
    "$bin" 2>/dev/null | sed -n 's/^TAVREL-TEST-RESULT //p')
  painted=$(sed -n 's/.*"painted":\([0-9.]*\).*/\1/p' <<<"$out")
  [ -n "$painted" ] || { echo "run $run: no paint reported" >&2; exit 1; }
  results+=("$(awk -v p="$painted" -v s="$start" 'BEGIN { printf "%.0f", p - s }')")
done
sorted=$(printf '%s\n' "${results[@]}" | sort -n)
median=$(sed -n "$(((RUNS + 1) / 2))p" <<<"$sorted")
echo "cold start to landing page painted: median ${median} ms over $RUNS runs (min $(head -1 <<<"$sorted") ms, max $(tail -1 <<<"$sorted") ms)"

size=$(stat -c %s "$bin")
strip -o "$work/stripped" "$bin"
stripped=$(stat -c %s "$work/stripped")
echo "executable size: $((size / 1024 / 1024)) MiB as built, $((stripped / 1024 / 1024)) MiB stripped ($stripped bytes)"
