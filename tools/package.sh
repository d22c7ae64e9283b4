#!/usr/bin/env bash
# Builds the Debian package raumsonde_<version>_amd64.deb from a clean build
# folder (default build-package/, removed first) and leaves it there: with
# Debian's hardening flags, and the same bytes for the same commit in any
# folder. The tools it needs (dpkg-dev, file) come with tools/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-package}
for tool in dpkg-buildflags dpkg-shlibdeps file; do
    if ! command -v "$tool" >/dev/null; then
        echo "package.sh: $tool is missing; tools/setup.sh installs it" >&2
        exit 1
    fi
done

rm -rf "$build"
# The same build type the tests run; the package strips the binaries.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DRAUMSONDE_BUILD_TESTS=OFF -DRAUMSONDE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/raumsonde_*_amd64.deb
