#!/usr/bin/env bash
# The suite again under the sanitizers, run by test.sh once the plain
# build's tests have passed:
#  - the whole suite under AddressSanitizer + UBSan, UBSan halting on the
#    first error, LeakSanitizer on (system-library leaks: lsan.supp);
#  - the mixer and session tests under ThreadSanitizer, whose racing tests
#    run the UI calls against a real audio thread, and the remote-control
#    tests, whose listener threads post to the UI thread.
# Benchmarks are not built; clang compiles the program's code at -O1, as
# the sanitizers advise, and the tests' own files at -O0, with line tables
# only, which keeps CI short: the presets asan and tsan of
# CMakePresets.json. Each build after the first runs in the background
# during the tests before it (configure.sh: build_in_background). The test
# programs run in shards, a process per share of their cases
# (tests/CMakeLists.txt: jingler_add_gtests). Build folders:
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

source "$root/scripts/configure.sh"

echo "== AddressSanitizer + UBSan: the quick suite"
# (Already built when test.sh built it during the plain end-to-end tests.)
configure_preset asan "$base-asan"
cmake --build "$base-asan" -j "$jobs"
# The sanitizers' options and the timeout are the test preset's; the
# end-to-end tests at most four at a time, as in test.sh. The
# ThreadSanitizer stage builds in the time the quick suite and then the
# end-to-end tests leave idle.
tsan_tests=(mixer/mixer_tests session/session_tests session/session_real_tests remote/remote_test)
build_in_background tsan "$base-tsan" "${tsan_tests[@]##*/}"
(cd "$root" && ctest --preset asan --test-dir "$base-asan" -j "$jobs" -LE e2e)
echo "== AddressSanitizer + UBSan: the end-to-end tests"
(cd "$root" && ctest --preset asan --test-dir "$base-asan" -j 4 -L e2e)
echo "== the rest of the ThreadSanitizer build"
await_build

echo "== ThreadSanitizer: mixer, session and remote-control tests"
export SDL_AUDIODRIVER=dummy
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:exitcode=66"
# Side by side, each program in three shards (GoogleTest's sharding): the
# programs mostly wait on their audio and listener threads, so running them
# one after another leaves the cores idle.
tsan_runs=() tsan_pids=()
for test in "${tsan_tests[@]}"; do
  for shard in 0 1 2; do
    log="$base-tsan/${test##*/}.$shard.log"
    GTEST_TOTAL_SHARDS=3 GTEST_SHARD_INDEX=$shard "$base-tsan/tests/$test" --gtest_brief=1 >"$log" 2>&1 &
    tsan_runs+=("$test $shard $log")
    tsan_pids+=("$!")
  done
done
tsan_failed=0
for i in "${!tsan_runs[@]}"; do
  read -r test shard log <<<"${tsan_runs[$i]}"
  if wait "${tsan_pids[$i]}"; then
    echo "$test, shard $shard of 3: $(grep -m 1 '^\[  PASSED' "$log")"
  else
    tsan_failed=1
    echo "ThreadSanitizer: $test, shard $shard of 3, failed:" >&2
    cat "$log" >&2
  fi
done
((tsan_failed == 0)) || exit 1
echo "sanitizers: all passed"
