# Sourced by setup.sh, test.sh, sanitizers.sh and fuzz/run.sh: configure_preset
# PRESET FOLDER [cmake options...] configures FOLDER from the preset of that
# name in CMakePresets.json.
#  - A folder configured before keeps the generator it was made with (CMake
#    refuses to switch); a new one takes the preset's.
#  - ccache, where installed, compiles through its cache, unless
#    JINGLER_CCACHE=off (as for a timing of a clean machine's build).
configure_preset() {
  local preset="$1" dir="$2"
  shift 2
  local root generator=() launcher=()
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  if [ -f "$dir/CMakeCache.txt" ]; then
    local previous
    previous="$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt")"
    if [ -n "$previous" ]; then generator=(-G "$previous"); fi
  fi
  if [ "${JINGLER_CCACHE:-on}" != off ] && command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  (cd "$root" && cmake --preset "$preset" -B "$dir" "${generator[@]}" "${launcher[@]}" "$@" >/dev/null)
}

# build_in_background PRESET FOLDER [targets...] configures FOLDER from the
# preset and builds it (those targets, or all) in the background at the
# lowest CPU priority, so that it takes only the time the tests running
# meanwhile leave idle (the end-to-end tests mostly wait on their servers).
# Its output goes to FOLDER.log; await_build waits for it (at normal
# priority where allowed), shows the log if it failed and returns its status. A script that exits before awaiting it
# stops it. One at a time.
build_in_background() {
  local preset="$1" dir="$2"
  shift 2
  local jobs="${JINGLER_JOBS:-$(nproc 2>/dev/null || echo 2)}" targets=()
  if (($#)); then targets=(--target "$@"); fi
  # Job control gives the build a process group of its own, to stop it whole.
  set -m
  (
    renice -n 19 -p "$BASHPID" >/dev/null
    # Below even that where the system has it: a test that wakes always
    # takes the core from an idle-class process at once.
    chrt --idle -p 0 "$BASHPID" >/dev/null 2>&1 || true
    configure_preset "$preset" "$dir" && cmake --build "$dir" -j "$jobs" "${targets[@]}"
  ) >"$dir.log" 2>&1 &
  background_build_pid=$!
  set +m
  background_build_dir="$dir"
  trap 'kill -- -"$background_build_pid" 2>/dev/null || true' EXIT
}
await_build() {
  local status=0
  # Nothing runs beside it any more: its normal priority back, where the
  # system lets a process raise one (as root).
  renice -n 0 -g "$background_build_pid" >/dev/null 2>&1 || true
  local pid
  for pid in $(pgrep -g "$background_build_pid" 2>/dev/null); do
    chrt --other -p 0 "$pid" >/dev/null 2>&1 || true
  done
  wait "$background_build_pid" || status=$?
  trap - EXIT
  if ((status != 0)); then
    echo "the build of $background_build_dir failed:" >&2
    cat "$background_build_dir.log" >&2
  fi
  return "$status"
}
