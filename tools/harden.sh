#!/usr/bin/env bash
# The whole test suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzz target for a bounded time. tools/test.sh runs this after the
# normal suite; it needs what tools/setup.sh installs.
#   FUZZ_SECONDS   time per fuzz target (default 20; both run at once)
#   ASAN_BUILD_DIR, FUZZ_BUILD_DIR   build folders (default build-asan, build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
asan=${ASAN_BUILD_DIR:-build-asan}
fuzz=${FUZZ_BUILD_DIR:-build-fuzz}
fuzz_seconds=${FUZZ_SECONDS:-20}
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# Leaks of the system libraries under Qt (fonts, platform plugin) are theirs.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"

echo "== sanitizer build ($asan)"
# The build is clang's (the preset), -O1 with line tables only: clang compiles
# the instrumented code in about two thirds of gcc's time, -O1 -g1 in about
# two thirds of -O2 -g's, and a report still names file and line.
cmake --preset sanitizers -B "$asan" -DRAUMSONDE_WERROR=ON >/dev/null
cmake --build "$asan" -j"$jobs"
# The long verifications (label slow) and the full flight of the first
# preset check numbers, not memory; the normal build has run them. So do a
# few quick tests over many values or steps, whose code shorter tests take
# too: the closest approach over every step, random values printed, both
# orbits' sine/cosine streams; and the runner's sweep of some hundred runs,
# whose files and engine raumsonde_sim_sweep_files and the sweep tests check
# here. Those pass under the sanitizers as well (measured by hand); here they
# would cost a minute. The window is left out too: its tests are flights
# driven by clicks, which under the sanitizers cost more than the rest of this
# suite, over the same model, run and chart code the suite here checks; the
# normal build runs them.
numbers='ClosestApproach.EqualsTheMinimumOverEveryStepsFullState|DecimalPrinting.RandomValuesPrintLikePrintf'
numbers+='|SinCosPairStreams.MatchMpfrAlongBothOrbitsInEveryArithmetic|^raumsonde_sim_sweep$'
ctest --test-dir "$asan" -j"$jobs" --output-on-failure --timeout 900 -LE slow -E "FullRunOfTheFirstPreset|$numbers"

echo "== fuzz targets ($fuzz)"
cmake --preset fuzz -B "$fuzz" -DRAUMSONDE_WERROR=ON >/dev/null
targets=(start_speed format_fixed)
cmake --build "$fuzz" -j"$jobs" --target "${targets[@]/%/_fuzzer}"

# New inputs go to a corpus in the build folder; the checked-in seeds are
# only read. A crash leaves its input in $fuzz/artifacts.
mkdir -p "$fuzz/artifacts"
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$fuzz/corpus/$t"
    "$fuzz/fuzz/${t}_fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$fuzz/artifacts/$t-" "$fuzz/corpus/$t" "fuzz/corpus/$t" >"$fuzz/$t.log" 2>&1 &
    pids+=($!)
done
passed=0 failed=0
for k in "${!targets[@]}"; do
    t=${targets[$k]}
    if wait "${pids[$k]}"; then
        passed=$((passed + 1))
        echo "fuzz $t: $(grep -a '^Done' "$fuzz/$t.log" | tail -n1)"
    else
        failed=$((failed + 1))
        echo "fuzz $t: FAILED"
        tail -n 60 "$fuzz/$t.log"
    fi
done
echo "fuzzing: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
