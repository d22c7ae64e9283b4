#!/usr/bin/env bash
# The WebAssembly build (emscripten, in build-web/): the Qt-free rooms, the
# runner for node (build-web/raumsonde-sim.mjs) and the portable test. The
# model's arithmetic, decimal conversions, calendar and steps must give the
# same hashes under node as in the native build, and the runner the same
# bytes as raumsonde-sim (tests/web_runner_test.sh quick; the whole run of
# preset 1 is the slow test web_runner_full_run of the native build).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v emcmake >/dev/null; then
    echo "emscripten fehlt (tools/setup.sh installiert ihn)" >&2
    exit 1
fi
# Debian's emscripten finds its node modules there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

web=${WEB_BUILD_DIR:-build-web}
native=${BUILD_DIR:-build}
emcmake cmake -S . -B "$web" -DRAUMSONDE_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$web" -j"$(nproc)" --target core_hashes raumsonde-sim-web
if [ ! -f "$native/CMakeCache.txt" ]; then cmake --preset default -B "$native" >/dev/null; fi
cmake --build "$native" -j"$(nproc)" --target core_hashes raumsonde-sim

"$native/tests/portable/core_hashes" > "$web/core_hashes.native.txt"
node "$web/tests/portable/core_hashes.js" > "$web/core_hashes.web.txt"
if diff "$web/core_hashes.native.txt" "$web/core_hashes.web.txt"; then
    cat "$web/core_hashes.web.txt"
    echo "web: core hashes equal"
else
    echo "web: the WebAssembly build computes other bits" >&2
    exit 1
fi
bash tests/web_runner_test.sh quick "$native/cli/raumsonde-sim" "$web/raumsonde-sim.mjs"
