#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer preset and runs every test.
# The tests must leave the build's program folder as the build made it: its
# digest is taken before them and compared after them, and any file they
# changed, added or removed there fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! bash tools/install-deps.sh; then
  echo "run-tests: FAILED: the Debian packages did not install (tools/install-deps.sh, messages above);" \
       "nothing was built or tested" >&2
  exit 1
fi
export QT_QPA_PLATFORM=offscreen
# A compiler warning fails the build here (a developer's own configure leaves
# it a warning).
cmake --preset debug -DTOLIVA_WERROR=ON
cmake --build --preset debug
digest=build/debug/program-folder.digest
rm -rf build/debug/test-programs
python3 tools/program-folder-digest.py snapshot build/debug/bin "$digest"
status=0
# In an order of its own each run, so that a test that needs another to run
# first, or to have not run yet, fails here.
ctest --preset debug --schedule-random || status=$?
python3 tools/program-folder-digest.py compare build/debug/bin "$digest" || status=1
exit $status
