# Sourced by setup.sh, sanitizers.sh and fuzz/run.sh: configure_preset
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
