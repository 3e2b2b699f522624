#!/usr/bin/env bash
# Times ./test.sh as CI runs it: on a clean clone of HEAD (or of REVISION,
# to set an older tree beside it on other cores), with CI=true, no
# compiler cache and no display, pinned to the cores CORES (default 0,1, as
# on a two-core machine). Prints each phase, as the "== " lines of test.sh
# and sanitizers.sh mark them, with its seconds, then the total and the
# exit status. Every line of the run, time-stamped, is kept in
# FOLDER/test.log; FOLDER is printed first and removed only by hand.
#   scripts/ci-times.sh [CORES [REVISION]]
set -uo pipefail
cores="${1:-0,1}"
revision="${2:-HEAD}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="$(mktemp -d "${TMPDIR:-/tmp}/jingler-ci-times.XXXXXX")"
# Open to other users as a checkout is: a test runs the program as nobody.
chmod 755 "$folder"
echo "ci-times: $folder (cores $cores)"
git clone -q "$root" "$folder/clone" || exit 1
git -C "$folder/clone" checkout -q "$revision" || exit 1
start="$EPOCHREALTIME"
(
  cd "$folder/clone" || exit 1
  unset DISPLAY WAYLAND_DISPLAY
  CI=true JINGLER_CCACHE=off taskset -c "$cores" ./test.sh
) 2>&1 | while IFS= read -r line; do
  printf '%7.1f %s\n' "$(bc <<<"$EPOCHREALTIME - $start")" "$line"
done >"$folder/test.log"
status="${PIPESTATUS[0]}"
total="$(bc <<<"$EPOCHREALTIME - $start")"
awk -v total="$total" '
  $2 == "==" { if (name != "") printf "%8.1f s  %s\n", $1 - from, name
               name = substr($0, index($0, "==") + 3); from = $1 }
  END { if (name != "") printf "%8.1f s  %s\n", total - from, name }
' "$folder/test.log"
printf '%8.1f s  in all; exit status %s\n' "$total" "$status"
exit "$status"
