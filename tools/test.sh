#!/usr/bin/env bash
# Set up, build and run every test, also under the sanitizers, and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
RAUMSONDE_PRESET=ci tools/setup.sh
build=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
# The WebAssembly build computes the same bits as the native one, and its
# runner for node writes the same bytes; first, so that the suite's slow
# comparison of a whole run finds it.
tools/web.sh
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure --timeout 600
# Then the suite under the sanitizers and half a minute of each fuzz target.
tools/harden.sh
