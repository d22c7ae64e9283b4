#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake qt6-base-dev libgl-dev libgtest-dev libbenchmark-dev libmpfr-dev fonts-dejavu-core fonts-dejavu-extra qt6-translations-l10n
          xvfb xauth
          python3 python3-pandas  # the sweep test reads the final CSV as a CSV reader and pandas do
          dpkg-dev file lintian desktop-file-utils appstream man-db devscripts  # the Debian package and its test
          clang libclang-rt-14-dev  # the fuzz targets: clang and libFuzzer's runtime
          emscripten nodejs  # the WebAssembly build of the core and its test (tools/web.sh)
          chromium)  # the browser edition's tests (tests/browser/)
# The opt-in tests on a real batch system and over ssh (see README, Tests).
# On a machine with systemd, Debian starts munge's and ssh's services.
if [ "${RAUMSONDE_CLUSTER_TESTS:-0}" = 1 ]; then
    packages+=(slurmctld slurmd slurm-client munge openssh-server openssh-client parallel rsync)
fi
# npm comes with Debian's package or with the node a machine has instead.
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' driver, playwright-core, pinned by package-lock.json;
# installed here once, never at test time.
browser_tests=tests/browser
pinned=$(node -p "require('./$browser_tests/package-lock.json').packages['node_modules/playwright-core'].version")
installed=$(node -p "try { require('./$browser_tests/node_modules/playwright-core/package.json').version } catch { '' }")
if [ "$pinned" != "$installed" ]; then
    npm ci --prefix "$browser_tests" --no-audit --no-fund --loglevel=error
fi

# RAUMSONDE_SETUP_ONLY=1: the packages only (tools/test.sh builds itself).
if [ "${RAUMSONDE_SETUP_ONLY:-0}" = 1 ]; then exit 0; fi

# The configuration comes from CMakePresets.json: "default" for a developer,
# "ci" (no debug information, warnings as errors) from tools/test.sh.
build=${BUILD_DIR:-build}
cmake --preset "${RAUMSONDE_PRESET:-default}" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)"
