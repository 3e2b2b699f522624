#!/usr/bin/env bash
# Formats the tree's C++ files with clang-format and the style in
# .clang-format (only the files git tracks, so build folders are left alone).
#   scripts/format.sh          rewrites the files that differ from the style
#   scripts/format.sh --check  changes nothing; lists the files that differ
#                              and exits 1 if there are any
# Exit code 2: no clang-format, or an unknown argument.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
check=false
case "${1:-}" in
  "") ;;
  --check) check=true ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
command -v clang-format >/dev/null || { echo "format: clang-format is not installed" >&2; exit 2; }

cd "$root"
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
jobs="$(nproc 2>/dev/null || echo 2)"
if ! $check; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -P "$jobs" -n 16 clang-format -i
  exit 0
fi
# --dry-run -Werror: an error line per place that differs, naming its file.
said="$(printf '%s\0' "${files[@]}" |
  xargs -0 -r -P "$jobs" -n 16 clang-format --dry-run -Werror 2>&1 >/dev/null)" && status=0 || status=$?
mapfile -t differ < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$said" | sort -u)
if ((${#differ[@]})); then
  echo "format: ${#differ[@]} files differ from .clang-format (scripts/format.sh rewrites them):" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
if ((status != 0)); then
  echo "format: clang-format failed: $said" >&2
  exit 2
fi
echo "format: every file follows .clang-format"
