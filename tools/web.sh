#!/usr/bin/env bash
# The WebAssembly build (emscripten, in build-web/) and its tests:
#  - the Qt-free rooms and the portable test: the model's arithmetic,
#    decimal conversions, calendar and steps must give the same hashes under
#    node as in the native build;
#  - the runner for node (build-web/raumsonde-sim.mjs), which must write the
#    same bytes as raumsonde-sim (tests/web_runner_test.sh quick; the whole
#    run of preset 1 is the slow test web_runner_full_run of the native build);
#  - the browser edition: a static site in build-web/site/ (the page, its
#    worker with the WebAssembly core, the pictures and icons the native
#    build's generator drew, the fonts, a manifest and a service worker),
#    tested in Chromium (tests/browser/).
# With --site-only it builds the site and nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."

site_only=0
if [ "${1:-}" = --site-only ]; then site_only=1; fi

if ! command -v emcmake >/dev/null; then
    echo "emscripten fehlt (tools/setup.sh installiert ihn)" >&2
    exit 1
fi
# Debian's emscripten finds its node modules there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

web=${WEB_BUILD_DIR:-build-web}
native=${BUILD_DIR:-build}
jobs=${WEB_BUILD_JOBS:-$(nproc)}
# Each part says what it cost, for the CI's budget.
timed() {
    local TIMEFORMAT="web: $1: %1R s wall, %1U s user + %1S s system"
    shift
    time "$@"
}
# The native build draws the pictures; the WebAssembly build takes the charts'.
if [ ! -f "$native/CMakeCache.txt" ]; then cmake --preset default -B "$native" >/dev/null; fi
timed "native targets" cmake --build "$native" -j"$jobs" --target core_hashes raumsonde-sim raumsonde_assets
pictures=$(cd "$native/assets/pictures" && pwd)
build_runner() {
    emcmake cmake -S . -B "$web" -DRAUMSONDE_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=Release \
        -DRAUMSONDE_CHART_PICTURE_DATA="$pictures/chart_pictures_data.inc" >/dev/null
    cmake --build "$web" -j"$jobs" --target core_hashes raumsonde-sim-web
}
timed "WebAssembly runner and core hashes build" build_runner
# The page's core without threads (any static host can serve it), in a tree
# of its own: the runner's objects are compiled for memory shared between
# workers, which the page must not need. (Linked without threads they do
# link, but keep atomic instructions that a browser without WebAssembly
# threads refuses, and emscripten does not support the mix.)
page_build="$web/page-core"
build_page_core() {
    emcmake cmake -S . -B "$page_build" -DRAUMSONDE_CORE_ONLY=ON -DCMAKE_BUILD_TYPE=Release -DRAUMSONDE_WEB_THREADS=OFF \
        -DRAUMSONDE_BUILD_TESTS=OFF -DRAUMSONDE_CHART_PICTURE_DATA="$pictures/chart_pictures_data.inc" >/dev/null
    cmake --build "$page_build" -j"$jobs" --target raumsonde-page
}
timed "page core build" build_page_core

# The site: every file the page needs, nothing from elsewhere at run time.
site="$web/site"
fonts=$(sed -n 's/^RAUMSONDE_FONT_DIR:PATH=//p' "$native/CMakeCache.txt")
fonts=${fonts:-/usr/share/fonts/truetype/dejavu}
rm -rf "$site"
mkdir -p "$site/icons" "$site/fonts"
cp web/page/site/index.html web/page/site/page.js web/page/site/worker.js web/page/site/raumsonde.css \
   web/page/site/manifest.webmanifest "$site/"
cp "$page_build/web/page/raumsonde-core.js" "$page_build/web/page/raumsonde-core.wasm" "$site/"
cp "$pictures/info_page.png" "$site/"
cp "$pictures"/web/raumsonde-*.png "$site/icons/"
cp "$fonts/DejaVuSansCondensed.ttf" "$fonts/DejaVuSansCondensed-Bold.ttf" "$site/fonts/"
# The faces' licence goes with them (a machine without /usr/share/doc gets
# where to read it).
licence=/usr/share/doc/fonts-dejavu-extra/copyright
if [ -f "$licence" ]; then
    cp "$licence" "$site/fonts/LICENSE"
else
    echo "DejaVu fonts, free to use and share: https://dejavu-fonts.github.io/License.html" > "$site/fonts/LICENSE"
fi
# The service worker keeps every file; its cache is named after their bytes,
# so that a new build replaces what a browser kept of the last one.
files=$(cd "$site" && find . -type f ! -name sw.js | sed 's|^\./||' | LC_ALL=C sort)
version=$(cd "$site" && printf '%s\n' $files | xargs sha256sum | sha256sum | cut -c1-16)
list="'./'"
for f in $files; do list="$list, '$f'"; done
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$list|" web/page/site/sw.js > "$site/sw.js"
echo "web: site in $site ($version)"
if [ "$site_only" = 1 ]; then exit 0; fi

compare_hashes() {
    "$native/tests/portable/core_hashes" > "$web/core_hashes.native.txt"
    node "$web/tests/portable/core_hashes.js" > "$web/core_hashes.web.txt"
    if diff "$web/core_hashes.native.txt" "$web/core_hashes.web.txt"; then
        cat "$web/core_hashes.web.txt"
        echo "web: core hashes equal"
    else
        echo "web: the WebAssembly build computes other bits" >&2
        return 1
    fi
}
timed "core hashes" compare_hashes
timed "web runner quick" bash tests/web_runner_test.sh quick "$native/cli/raumsonde-sim" "$web/raumsonde-sim.mjs"
# The browser edition in Chromium: a flight by clicks and keys against the
# native runner's lines and pictures, the keyboard, the error box, the zoom,
# offline use.
# (Its processor time leaves out Chromium's renderers, which their own
# parent reaps: all told it is some three to four times what this line says.)
timed "browser tests" node tests/browser/browser_test.js "$site" "$native/cli/raumsonde-sim"
