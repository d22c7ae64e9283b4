#!/usr/bin/env bash
# Set up, build and run every test, also under the sanitizers, and the fuzzers.
#
# Two lines of work share the machine from the start: the normal build, the
# WebAssembly build and the suite on one; the sanitizer build, its suite and
# the fuzzers (tools/harden.sh) on the other. Neither waits for the other, so
# the processors stay busy through each one's single-threaded stretches
# (configuring, linking, the last long test). The tests wait for what a run
# has done, never for the clock, so sharing the machine makes them slower,
# not red. The sanitizer line's output follows the normal line's.
set -euo pipefail
cd "$(dirname "$0")/.."
RAUMSONDE_SETUP_ONLY=1 tools/setup.sh
build=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen

harden_log=$(mktemp "${TMPDIR:-/tmp}/raumsonde-harden.XXXXXX")
setsid tools/harden.sh >"$harden_log" 2>&1 &
harden_pid=$!
# However this script ends, the sanitizer line does not run on behind it.
trap 'kill -- -"$harden_pid" 2>/dev/null || true; rm -f "$harden_log"' EXIT

normal=0
{
    cmake --preset ci -B "$build" >/dev/null &&
    cmake --build "$build" -j"$(nproc)" &&
    # The WebAssembly build computes the same bits as the native one, and its
    # runner for node writes the same bytes; before the suite, so that its
    # slow comparison of a whole run finds it.
    tools/web.sh &&
    ctest --test-dir "$build" -j"$(nproc)" --output-on-failure --timeout 900
} || normal=$?

harden=0
wait "$harden_pid" || harden=$?
echo "== the sanitizer build, its suite and the fuzzers"
cat "$harden_log"
echo "== normal build and suite: $([ "$normal" = 0 ] && echo passed || echo "FAILED ($normal)");" \
     "sanitizers and fuzzers: $([ "$harden" = 0 ] && echo passed || echo "FAILED ($harden)")"
[ "$normal" = 0 ] && [ "$harden" = 0 ]
