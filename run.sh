#!/usr/bin/env bash
# Installs what is missing, builds, and starts Jingler.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
exec "$JINGLER_BUILD/app/jingler" "$@"
