#!/usr/bin/env bash
# Set up, build and start the program; with --web, the browser edition
# served on this machine (127.0.0.1) instead.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
build=${BUILD_DIR:-build}
if [ "${1:-}" = --web ]; then
    tools/web.sh --site-only
    port=${RAUMSONDE_WEB_PORT:-8000}
    echo "Raumsonde im Browser: http://127.0.0.1:$port/  (Strg+C beendet den Server)"
    cd "${WEB_BUILD_DIR:-build-web}/site"
    exec python3 -m http.server "$port" --bind 127.0.0.1
fi
exec "$build/ui/raumsonde" "$@"
