#!/usr/bin/env bash
# Fuzzes one target with libFuzzer: builds the mixer library and the target
# with clang, AddressSanitizer and UBSan into build-fuzz/ (the preset fuzz;
# installing clang and its fuzzing runtime when missing), then runs it over
# a scratch copy of the corpus. New inputs found are left in the scratch folder; merge the
# useful ones with -merge=1 into corpus/<target>, and copy every crash,
# timeout or out-of-memory input into regressions/<target>. LeakSanitizer
# reads scripts/lsan.supp, which names the system libraries' own leaks.
#
#   fuzz/run.sh wave_bytes  [libFuzzer options...]
#   fuzz/run.sh wave_header -max_total_time=600 -jobs=2 -workers=2
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
target="${1:?name a target: wave_bytes or wave_header}"
shift

need=()
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
source "$root/scripts/lib/harness.sh"
install_missing "${need[@]}"

build="${JINGLER_FUZZ_BUILD:-$root/build-fuzz}"
source "$root/scripts/configure.sh"
configure_preset fuzz "$build"
cmake --build "$build" -j 4 --target "fuzz_$target"

work="$(mktemp -d "${TMPDIR:-/tmp}/jingler-fuzz-$target-XXXXXX")"
cp -r "$here/corpus/$target/." "$work/"
cp -r "$here/regressions/$target/." "$work/" 2>/dev/null || true
echo "corpus in $work"
cd "$work"
# Leaks of system libraries that are none of ours, libvorbis's among them
# (see the file).
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
SDL_AUDIODRIVER=dummy "$build/fuzz/fuzz_$target" -rss_limit_mb=2048 -timeout=1 -max_len=4096 \
  -artifact_prefix="$work/" "$@" "$work"
