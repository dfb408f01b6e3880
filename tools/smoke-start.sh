#!/usr/bin/env bash
# Starts the built editor once on a private X server (xvfb-run) with a fresh
# home, from a copy of its program folder, and passes when its main window
# shows while the program still runs; then ends it.
#
#   tools/smoke-start.sh [build folder]      (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
if [ -z "${SMOKE_ON_DISPLAY:-}" ]; then
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "smoke-start: FAILED: $tool is not installed" >&2; exit 1; }
  done
  [ -x "$build/bin/toliva" ] || { echo "smoke-start: FAILED: no program at $build/bin/toliva" >&2; exit 1; }
  exec env SMOKE_ON_DISPLAY=1 xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$build"
fi

scratch=$(mktemp -d)
pid=
finish() {
  local status=$?
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
  exit $status
}
trap finish EXIT
# Hard links where the scratch folder is on the build's file system.
cp -al "$build/bin" "$scratch/bin" 2>/dev/null || cp -a "$build/bin" "$scratch/bin"
mkdir -p "$scratch/home"
export TOLIVA_HOME="$scratch/home" HOME="$scratch/home" QT_QPA_PLATFORM=xcb
"$scratch/bin/toliva" >"$scratch/output" 2>&1 &
pid=$!
# Polls for the window; a slow machine only waits longer.
for _ in $(seq 1 600); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && code=0 || code=$?
    pid=
    echo "smoke-start: FAILED: the program ended (exit $code) before its window showed:" >&2
    cat "$scratch/output" >&2
    exit 1
  fi
  if xdotool search --onlyvisible --pid "$pid" --name . >/dev/null 2>&1; then
    echo "smoke-start: the editor's window showed"
    exit 0
  fi
  sleep 0.2
done
echo "smoke-start: FAILED: no window of the program showed in 120 s:" >&2
cat "$scratch/output" >&2
exit 1
