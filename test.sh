#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
cd "$JINGLER_BUILD"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 300
# Then the same suite under the sanitizers; the plain tests above run first
# so that a failure shows fast.
"$JINGLER_ROOT/scripts/sanitizers.sh"
