#!/usr/bin/env bash
# Installs what is missing, builds the program and opens the editor window.
#
#   tools/run-editor.sh [--preset NAME] [--copy-to DIR] [arguments for toliva...]
#
# The preset is "release" unless --preset names another. --copy-to starts a
# copy of the built program folder made in DIR (hard links where DIR lies on
# the build's file system; a copy already there is started as it is), so that
# what the program writes beside itself stays there. The remaining arguments
# go to the program; file names are taken from the folder the script was
# started in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

preset=release
copy_to=
while [ $# -gt 0 ]; do
  case "$1" in
    --preset)
      [ $# -ge 2 ] || { echo "run-editor: --preset needs a preset name" >&2; exit 2; }
      preset="$2"
      shift 2
      ;;
    --preset=*)
      preset="${1#--preset=}"
      shift
      ;;
    --copy-to)
      [ $# -ge 2 ] || { echo "run-editor: --copy-to needs a folder" >&2; exit 2; }
      copy_to="$2"
      shift 2
      ;;
    *) break ;;
  esac
done

# The editor is a window: without a display it cannot start, so say so before
# anything is installed or built.
platform="${QT_QPA_PLATFORM:-}"
platform="${platform%%:*}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
   [ "$platform" != offscreen ] && [ "$platform" != minimal ]; then
  echo "run-editor: there is no display (DISPLAY and WAYLAND_DISPLAY are empty); start it under Xvfb with: xvfb-run -a bash tools/run-editor.sh" >&2
  exit 1
fi

if ! bash "$root/tools/install-deps.sh"; then
  echo "run-editor: FAILED: the Debian packages did not install (tools/install-deps.sh, messages above);" \
       "nothing was built" >&2
  exit 1
fi
(
  cd "$root"
  cmake --preset "$preset"
  cmake --build --preset "$preset" --target toliva
)
program="$root/build/$preset/bin"
if [ -n "$copy_to" ] && [ ! -e "$copy_to/toliva" ]; then
  mkdir -p "$copy_to"
  if ! cp -al "$program/." "$copy_to/" 2>/dev/null; then
    # Another file system: the data and the programs, not the tests.
    find "$program" -mindepth 1 -maxdepth 1 ! -name 'tests_*' ! -name 'bench_*' -exec cp -a {} "$copy_to/" \;
  fi
fi
[ -z "$copy_to" ] || program="$copy_to"
exec "$program/toliva" "$@"
