#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says, with
# clang-format 14 (package clang-format-14). To reformat the tree:
#   git ls-files '*.cpp' '*.h' '*.c' '*.cc' '*.hpp' | xargs clang-format-14 -i
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format-14 >/dev/null; then
  echo "check-format: FAILED: clang-format-14 is not installed (tools/install-deps.sh installs it)" >&2
  exit 1
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c' '*.cc' '*.hpp')
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P 4 clang-format-14 --dry-run -Werror 2>"$report"; then
  mapfile -t differing < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' "$report" | sort -u)
  if [ ${#differing[@]} -eq 0 ]; then
    cat "$report" >&2
  else
    printf '  %s\n' "${differing[@]:0:50}" >&2
  fi
  echo "check-format: FAILED: ${#differing[@]} of ${#files[@]} files differ from .clang-format" \
       "(the first 50 above; git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i reformats them)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
