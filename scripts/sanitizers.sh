#!/usr/bin/env bash
# The suite again under the sanitizers, run by test.sh once the plain
# build's tests have passed:
#  - the whole suite under AddressSanitizer + UBSan, UBSan halting on the
#    first error, LeakSanitizer on (system-library leaks: lsan.supp);
#  - the mixer and session tests under ThreadSanitizer, whose racing tests
#    run the UI calls against a real audio thread, and the remote-control
#    tests, whose listener threads post to the UI thread.
# Benchmarks are not built, and the builds are optimised as the sanitizers
# advise (-O1, line tables only), which also keeps CI short. Build folders:
# $JINGLER_BUILD-asan and -tsan; JINGLER_JOBS sets the parallel jobs (the
# number of cores by default). JINGLER_SANITIZERS=off skips all of it.
set -euo pipefail

if [ "${JINGLER_SANITIZERS:-on}" = "off" ]; then
  echo "sanitizers: skipped (JINGLER_SANITIZERS=off)"
  exit 0
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
base="${JINGLER_BUILD:-$root/build}"
jobs="${JINGLER_JOBS:-$(nproc 2>/dev/null || echo 2)}"

configure() {  # folder, extra cmake options...
  local dir="$1"
  shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -g1" -DJINGLER_BENCH=OFF "$@" >/dev/null
}

echo "== AddressSanitizer + UBSan: the whole suite"
configure "$base-asan" -DJINGLER_ASAN=ON -DJINGLER_TSAN=OFF
cmake --build "$base-asan" -j "$jobs"
ASAN_OPTIONS="detect_leaks=1" \
LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  ctest --test-dir "$base-asan" --output-on-failure -j "$jobs" --timeout 600

echo "== ThreadSanitizer: mixer, session and remote-control tests"
tsan_tests=(mixer/mixer_tests session/session_tests session/session_real_tests remote/remote_test)
configure "$base-tsan" -DJINGLER_TSAN=ON -DJINGLER_ASAN=OFF
cmake --build "$base-tsan" -j "$jobs" --target "${tsan_tests[@]##*/}"
export SDL_AUDIODRIVER=dummy
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:exitcode=66"
for test in "${tsan_tests[@]}"; do "$base-tsan/tests/$test" --gtest_brief=1; done
echo "sanitizers: all passed"
