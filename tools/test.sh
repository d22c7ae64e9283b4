#!/usr/bin/env bash
# Set up, build and run every test, also under the sanitizers, and the fuzzers.
#
# Lines of work share the machine: from the start, the normal build and its
# suite on one, the sanitizer build, its suite and the fuzzers
# (tools/harden.sh) on another; once the normal build stands, the WebAssembly
# build and its tests on a third (tools/web.sh, then the slow comparison of a
# whole run in WebAssembly with the native one). None waits for another, so
# the processors stay busy through each one's single-threaded stretches
# (configuring, linking, the last long test). The tests wait for what a run
# has done, never for the clock, so sharing the machine makes them slower,
# not red. The other lines' output follows the normal line's.
set -euo pipefail
cd "$(dirname "$0")/.."
RAUMSONDE_SETUP_ONLY=1 tools/setup.sh
build=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen

harden_log=$(mktemp "${TMPDIR:-/tmp}/raumsonde-harden.XXXXXX")
web_log=$(mktemp "${TMPDIR:-/tmp}/raumsonde-web.XXXXXX")
web_pid=
# However this script ends, no line runs on behind it.
trap 'for pid in $harden_pid $web_pid; do kill -- -"$pid" 2>/dev/null || true; done
      rm -f "$harden_log" "$web_log"' EXIT
setsid tools/harden.sh >"$harden_log" 2>&1 &
harden_pid=$!

normal=0 web=0
full_run='^web_runner_full_run$'
if cmake --preset ci -B "$build" >/dev/null && cmake --build "$build" -j"$(nproc)"; then
    setsid bash -c 'tools/web.sh && ctest --test-dir "$1" --output-on-failure --timeout 900 -R "$2"' \
        web-line "$build" "$full_run" >"$web_log" 2>&1 &
    web_pid=$!
    ctest --test-dir "$build" -j"$(nproc)" --output-on-failure --timeout 900 -E "$full_run" || normal=$?
    wait "$web_pid" || web=$?
else
    normal=1 web="not run"
fi

harden=0
wait "$harden_pid" || harden=$?
echo "== the WebAssembly build and its tests"
cat "$web_log"
echo "== the sanitizer build, its suite and the fuzzers"
cat "$harden_log"
verdict() {
    case $1 in 0) echo passed ;; [0-9]*) echo "FAILED ($1)" ;; *) echo "$1" ;; esac
}
echo "== normal build and suite: $(verdict "$normal"); WebAssembly: $(verdict "$web");" \
     "sanitizers and fuzzers: $(verdict "$harden")"
[ "$normal" = 0 ] && [ "$web" = 0 ] && [ "$harden" = 0 ]
