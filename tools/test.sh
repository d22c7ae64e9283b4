#!/usr/bin/env bash
# Set up, build and run every test, also under the sanitizers, and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
RAUMSONDE_PRESET=ci tools/setup.sh
build=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure --timeout 600
# The core built for WebAssembly computes the same bits as the native build.
tools/web.sh
# Then the suite under the sanitizers and half a minute of each fuzz target.
tools/harden.sh
