#!/usr/bin/env bash
# The WebAssembly build of the Qt-free core (emscripten, in build-web/) and
# its test: the model's arithmetic, decimal conversions, calendar and steps
# must give the same hashes under node as the native build gives.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v emcmake >/dev/null; then
    echo "emscripten fehlt (tools/setup.sh installiert ihn)" >&2
    exit 1
fi
# Debian's emscripten finds its node modules there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# Node 18 and later fetch the .wasm through their own fetch, which cannot
# read a file path: emscripten 3.1.6's loader then fails.
node_flags=()
if node --no-experimental-fetch -e 0 2>/dev/null; then node_flags+=(--no-experimental-fetch); fi

web=${WEB_BUILD_DIR:-build-web}
native=${BUILD_DIR:-build}
emcmake cmake -S . -B "$web" -DRAUMSONDE_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$web" -j"$(nproc)" --target core_hashes
if [ ! -f "$native/CMakeCache.txt" ]; then cmake --preset default -B "$native" >/dev/null; fi
cmake --build "$native" -j"$(nproc)" --target core_hashes

"$native/tests/portable/core_hashes" > "$web/core_hashes.native.txt"
node "${node_flags[@]}" "$web/tests/portable/core_hashes.js" > "$web/core_hashes.web.txt"
if diff "$web/core_hashes.native.txt" "$web/core_hashes.web.txt"; then
    cat "$web/core_hashes.web.txt"
    echo "web: 1 passed, 0 failed"
else
    echo "web: 0 passed, 1 failed (the WebAssembly build computes other bits)" >&2
    exit 1
fi
