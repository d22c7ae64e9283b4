#!/usr/bin/env bash
# Set up, build and start the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
build=${BUILD_DIR:-build}
if [ -x "$build/ui/raumsonde" ]; then
    exec "$build/ui/raumsonde" "$@"
fi
# Until the window exists, a headless run of the first preset.
exec "$build/cli/raumsonde-sim" "$@"
