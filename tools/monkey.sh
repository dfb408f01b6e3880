#!/usr/bin/env bash
# Runs the monkey (random real X input into the built programs; see
# tests/x11/monkey/Monkey.cpp) on the sanitizer build for longer than CI
# does: SECONDS in all, shared out over the programs and languages chosen
# (toliva, pirnel and sembrix, English and Chinese unless told), each run on
# an X server of its own. Installs what is missing and builds first, as
# tools/run-tests.sh does.
#
#   tools/monkey.sh SECONDS [SEED] [--program NAME]... [--language en|zh]...
#                   [--jobs N] [--avoid-latex-pane] [--known TEXT]... [--keep]
#
# Without SEED each run takes a seed of its own and prints it; with SEED
# every run takes it, so a finding replays with the seed, program and
# language it printed:
#
#   tools/monkey.sh 300 1234 --program toliva --language zh
#
# --jobs N runs N of them at once (default 1). --avoid-latex-pane keeps
# backslashes and Ctrl+Tab out of the editor's main window. --known TEXT
# takes a crash whose output holds TEXT for a fault already known: it is
# written down, the program starts again and the run goes on. --keep keeps
# the run folders of runs without a finding too
# (build/debug/test-programs/monkey-*).
# Exits non-zero when any run found something.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

[ $# -ge 1 ] || usage
seconds=$1
shift
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
seed=""
if [ $# -ge 1 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seed=$1
  shift
fi
programs=()
languages=()
jobs=1
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --program) programs+=("${2:?}"); shift 2 ;;
    --language) languages+=("${2:?}"); shift 2 ;;
    --jobs) jobs=${2:?}; shift 2 ;;
    --avoid-latex-pane | --keep) extra+=("$1"); shift ;;
    --known) extra+=("$1" "${2:?}"); shift 2 ;;
    *) usage ;;
  esac
done
[ ${#programs[@]} -gt 0 ] || programs=(toliva pirnel sembrix)
[ ${#languages[@]} -gt 0 ] || languages=(en zh)

if ! bash tools/install-deps.sh; then
  echo "monkey: FAILED: the Debian packages did not install (tools/install-deps.sh)" >&2
  exit 1
fi
if [ ! -f build/debug/build.ninja ]; then
  cmake --preset debug -DTOLIVA_WERROR=ON
fi
cmake --build --preset debug

runs=()
for program in "${programs[@]}"; do
  for language in "${languages[@]}"; do
    runs+=("$program $language")
  done
done
each=$((seconds / ${#runs[@]}))
[ "$each" -ge 10 ] || each=10

logs=$(mktemp -d build/debug/monkey-logs-XXXXXX)
status=0
running=0
index=0
for run in "${runs[@]}"; do
  read -r program language <<<"$run"
  run_seed=${seed:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
  index=$((index + 1))
  (
    build/debug/bin/toliva_monkey --program "$program" --language "$language" --seconds "$each" \
      --seed "$run_seed" "${extra[@]}" >"$logs/$index.log" 2>&1
  ) &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
cat "$logs"/*.log
rm -rf "$logs"
exit $status
