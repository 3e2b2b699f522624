#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the quick suite at
# full parallelism, then the end-to-end and install tests four at a time,
# whatever the cores: each starts its own X server, sound server and program
# and mostly waits on them, so four at once keep even two cores busy, while
# more than that on a loaded machine lets their timing, not the program,
# decide them.
set -euo pipefail
# The "== " lines name the phases (scripts/ci-times.sh times them).
echo "== set-up and the plain build"
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
echo "== format check"
# The code follows .clang-format; a file that does not fails the run first.
"$JINGLER_ROOT/scripts/format.sh" --check
cd "$JINGLER_BUILD"
jobs="$(nproc 2>/dev/null || echo 2)"
# While the tests below wait on their timers and servers, the
# AddressSanitizer stage's build takes the cores they leave idle, at the
# lowest priority.
if [ "${JINGLER_SANITIZERS:-on}" != off ]; then
  build_in_background asan "$JINGLER_BUILD-asan"
fi
echo "== quick suite"
ctest --output-on-failure -j "$jobs" --timeout 300 -LE 'e2e|package'
echo "== end-to-end and install tests"
ctest --output-on-failure -j 4 --timeout 300 -L 'e2e|package'
if [ "${JINGLER_SANITIZERS:-on}" != off ]; then
  echo "== the rest of the AddressSanitizer build"
  await_build
fi
# Then the same suite under the sanitizers; the plain tests above run first
# so that a failure shows fast.
"$JINGLER_ROOT/scripts/sanitizers.sh"
