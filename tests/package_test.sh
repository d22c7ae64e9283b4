#!/usr/bin/env bash
# The Debian package as an administrator meets it: built from the configured
# tree, checked with Debian's own tools, built a second time in another
# folder to the same bytes, installed on this machine, used as installed, and
# removed again without a trace.
#
#   package_test.sh SOURCE_DIR BUILD_DIR VERSION APPSTREAM_ID BUILT_RAUMSONDE_SIM
#
# Every check runs and reports; the test fails if any did. Installing needs
# root or password-free sudo; without either that part is skipped.
set -uo pipefail

source=$1 build=$2 version=$3 appstream_id=$4 built_sim=$5
icon_sizes=(16 22 24 32 48 64 128 256)

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# check DESCRIPTION COMMAND...: runs the command, a failure if it fails.
check() {
    local what=$1
    shift
    if ! "$@"; then fail "$what"; fi
}

work=$(mktemp -d "$build/package-test.XXXXXX")
sudo_cmd=()
installed_by_us=0
purge() {
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get remove --purge -y -q -o DPkg::Lock::Timeout=300 raumsonde >"$work/purge.log" 2>&1
}
cleanup() {
    # The machine is shared: never leave the package behind, whatever failed.
    if [ "$installed_by_us" = 1 ]; then purge || cat "$work/purge.log"; fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- The package -----------------------------------------------------------
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
deb=$work/out/raumsonde_${version}_amd64.deb
if [ ! -f "$deb" ]; then
    ls -l "$work/out"
    echo "FAIL: no raumsonde_${version}_amd64.deb"
    exit 1
fi
echo "built $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = raumsonde ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
echo "Depends: $depends"
# From the binaries (shlibdeps) and the ones only the running window shows.
# Qt's German texts are a dependency, not a recommendation: without them
# --help and the parser's messages would be English.
for dependency in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 \
                  qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core fonts-dejavu-extra; do
    [[ ", $depends," == *", $dependency "* || ", $depends," == *", $dependency,"* ]] ||
        fail "Depends lacks $dependency"
done

# Exactly these files, nothing more (no tests, no build leftovers).
expected=(
    /usr/bin/raumsonde
    /usr/bin/raumsonde-sim
    /usr/share/applications/raumsonde.desktop
    /usr/share/doc/raumsonde/changelog.gz
    /usr/share/doc/raumsonde/copyright
    /usr/share/man/man1/raumsonde-sim.1.gz
    /usr/share/man/man1/raumsonde.1.gz
    "/usr/share/metainfo/$appstream_id.metainfo.xml"
)
for size in "${icon_sizes[@]}"; do expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/raumsonde.png"); done
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ { print substr($6, 2) }' | sort >"$work/files"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the expected list (- expected, + packaged)"

# --- Debian's tools ---------------------------------------------------------
# No errors and no warnings; the infos and pedantic tags are shown (why each
# remaining one stays is in the README). The hardening tags must not be
# among them: the binaries are built with Debian's flags.
lintian_args=(--fail-on error,warning --tag-display-limit 0 --display-info --pedantic)
[ "$(id -u)" = 0 ] && lintian_args+=(--allow-root)
lintian "${lintian_args[@]}" "$deb" >"$work/lintian.log" 2>&1
case $? in
    0) ;;
    2) fail "lintian reports errors or warnings" ;;
    *) fail "lintian itself failed" ;;
esac
sed 's/^/lintian: /' "$work/lintian.log"
grep -q ' hardening-' "$work/lintian.log" && fail "lintian finds binaries built without Debian's hardening"

root=$work/root
dpkg-deb -x "$deb" "$root"
# Every protection Debian's flags give on this release; control-flow
# protection is not among them on Debian 12 (its dpkg-buildflags adds it from
# Debian 13 on, and then this check asks for it too).
cf_protection=()
DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS | grep -q -- -fcf-protection || cf_protection=(--nocfprotection)
if ! hardening-check "${cf_protection[@]}" "$root/usr/bin/raumsonde" "$root/usr/bin/raumsonde-sim" \
        >"$work/hardening.log" 2>&1; then
    fail "hardening-check finds an unprotected binary"
fi
sed "s|$root||" "$work/hardening.log"
desktop=$root/usr/share/applications/raumsonde.desktop
# Hints (two main categories: Education and Science) are allowed, nothing else.
desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || fail "desktop-file-validate fails"
cat "$work/desktop.log"
grep -vE '^[^:]+: hint: ' "$work/desktop.log" | grep -q . && fail "desktop-file-validate complains"
grep -qx 'Exec=raumsonde --zoom 2' "$desktop" || fail "no menu action starting the window at 200 %"

if ! appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$appstream_id.metainfo.xml" \
        >"$work/appstream.log" 2>&1; then
    fail "appstreamcli validate fails"
fi
cat "$work/appstream.log"
grep -qE '^[EWI]: ' "$work/appstream.log" && fail "appstreamcli reports errors, warnings or infos"

# Drawn at each size: a PNG of exactly that size.
for size in "${icon_sizes[@]}"; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/raumsonde.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "icon ${size}x${size}: $(file -b "$icon")"
done

# The manual page lists exactly the options the program's --help lists.
# man_options MANPAGE.gz: the long options named in its OPTIONEN section.
man_options() {
    zcat "$1" | sed -n '/^\.SH OPTIONEN/,/^\.SH /p' | grep -oE '\\-\\-[a-z][a-z\\-]*' |
        sed 's/\\//g' | sort -u
}
help_options() { grep -oE -- '--[a-z][a-z-]*' | sort -u; }
compare_options() {  # PROGRAM_NAME HELP_FILE MANPAGE.gz
    if ! diff -u <(help_options <"$2") <(man_options "$3") >"$work/options.diff"; then
        cat "$work/options.diff"
        fail "$1(1) and $1 --help name different options (- help, + manual page)"
    fi
}
"$built_sim" --help >"$work/sim-help.txt" 2>&1 || fail "raumsonde-sim --help fails"
compare_options raumsonde-sim "$work/sim-help.txt" "$root/usr/share/man/man1/raumsonde-sim.1.gz"

# --- Reproducible ----------------------------------------------------------------
# The same sources built again, independently, in another folder with the
# settings of the tree above (only what the package holds), and packed at
# another time: the same bytes. Where not, the files that differ are shown.
second=$work/second
awk '
    /^(CMAKE_BUILD_TYPE|CMAKE_CXX_COMPILER|CMAKE_CXX_FLAGS[A-Z_]*|CMAKE_EXE_LINKER_FLAGS[A-Z_]*|RAUMSONDE_[A-Z0-9_]+):[A-Z]+=/ {
        colon = index($0, ":"); name = substr($0, 1, colon - 1); rest = substr($0, colon + 1)
        equals = index(rest, "="); type = substr(rest, 1, equals - 1); value = substr(rest, equals + 1)
        if (type == "INTERNAL" || type == "STATIC" || name ~ /^RAUMSONDE_BUILD_(TESTS|BENCH)$/) next
        if (type == "UNINITIALIZED") type = "STRING"
        printf "set(%s [==[%s]==] CACHE %s \"\")\n", name, value, type
    }' "$build/CMakeCache.txt" >"$work/settings.cmake"
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
second_started=$SECONDS
if cmake -S "$source" -B "$second" -G "$generator" -C "$work/settings.cmake" \
         -DRAUMSONDE_BUILD_TESTS=OFF -DRAUMSONDE_BUILD_BENCH=OFF >"$work/second.log" 2>&1 &&
   cmake --build "$second" -j"$(nproc)" >>"$work/second.log" 2>&1 &&
   cpack -G DEB --config "$second/CPackConfig.cmake" -B "$work/second-out" >>"$work/second.log" 2>&1; then
    echo "second build and package: $((SECONDS - second_started)) s"
    second_deb=$work/second-out/$(basename "$deb")
    sha256sum "$deb" "$second_deb" | sed "s|$work/||"
    if ! cmp -s "$deb" "$second_deb"; then
        fail "two builds of the same sources give different packages"
        dpkg-deb -R "$deb" "$work/first-root"
        dpkg-deb -R "$second_deb" "$work/second-root"
        diff -rq "$work/first-root" "$work/second-root"
    fi
else
    tail -n 30 "$work/second.log"
    fail "the second build of the package fails"
fi
rm -rf "$second"

# --- Installed on this machine ------------------------------------------------
if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        sudo_cmd=(sudo -n)
    else
        echo "SKIPPED: installing the package needs root or password-free sudo"
        [ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
        exit 0
    fi
fi
status() { dpkg-query -W -f='${db:Status-Status}' raumsonde 2>/dev/null; }
if [ "$(status)" = installed ] || [ -e /usr/bin/raumsonde ] || [ -e /usr/bin/raumsonde-sim ]; then
    echo "FAIL: raumsonde is installed on this machine already; not touching it (remove it first)"
    exit 1
fi

installed_by_us=1
if ! "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        -o DPkg::Lock::Timeout=300 "$deb" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: apt-get install $(basename "$deb")"
    exit 1
fi
[ "$(status)" = installed ] || fail "dpkg does not list raumsonde as installed"

# The runner, as installed: its version, and the same bytes as the built one.
[ "$(/usr/bin/raumsonde-sim --version)" = "raumsonde-sim $version" ] ||
    fail "raumsonde-sim --version: $(/usr/bin/raumsonde-sim --version 2>&1)"
if /usr/bin/raumsonde-sim --preset 1 --max-steps 6000 >"$work/installed.csv" 2>"$work/installed.err"; then
    cat "$work/installed.csv" "$work/installed.err"
    "$built_sim" --preset 1 --max-steps 6000 >"$work/built.csv" 2>/dev/null
    cmp "$work/built.csv" "$work/installed.csv" || fail "the installed raumsonde-sim writes other bytes than the built one"
    [ "$(wc -l <"$work/installed.csv")" = 2 ] && [ "$(sed -n 2p "$work/installed.csv" | cut -d, -f1)" = 6000 ] ||
        fail "raumsonde-sim --preset 1 --max-steps 6000: not the header and the sample of step 6000"
    grep -q '^steps=6000 ' "$work/installed.err" || fail "raumsonde-sim: no summary of 6000 steps"
else
    cat "$work/installed.err"
    fail "the installed raumsonde-sim --preset 1 --max-steps 6000 fails"
fi

# The window program answers without opening a window.
# A program that ignored the options would open its window and never end.
window_version=$(QT_QPA_PLATFORM=offscreen timeout 30 /usr/bin/raumsonde --version 2>&1) ||
    fail "raumsonde --version fails: $window_version"
[[ "$window_version" == *"$version"* ]] || fail "raumsonde --version does not say $version: $window_version"
if QT_QPA_PLATFORM=offscreen timeout 30 /usr/bin/raumsonde --help >"$work/window-help.txt" 2>&1; then
    compare_options raumsonde "$work/window-help.txt" /usr/share/man/man1/raumsonde.1.gz
else
    cat "$work/window-help.txt"
    fail "raumsonde --help fails"
fi

# German whatever language the machine is set to: Qt's words in --help and
# in the parser's messages come from its German translations, which the
# package pulls in. Each program with an option whose value is left out.
in_c() {  # in_c PROGRAM ARGS...: the installed program in the C locale
    local program=$1
    shift
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=C QT_QPA_PLATFORM=offscreen timeout 30 "/usr/bin/$program" "$@"
}
for case in "raumsonde-sim --speed" "raumsonde --zoom"; do
    read -r program option <<<"$case"
    in_c "$program" --help >"$work/help-C.txt" 2>&1 || fail "LANG=C $program --help fails"
    if ! grep -q '^Aufruf: ' "$work/help-C.txt" || ! grep -qx 'Optionen:' "$work/help-C.txt" ||
            grep -qE '^(Usage|Options):' "$work/help-C.txt"; then
        head -n 3 "$work/help-C.txt"
        fail "LANG=C $program --help: not headed \"Aufruf:\" and \"Optionen:\""
    fi
    in_c "$program" "$option" >/dev/null 2>"$work/error-C.txt"
    status=$?
    [ "$status" = 2 ] || fail "LANG=C $program $option: exit $status, expected 2"
    grep -qF "Nach '$option' fehlt der Wert." "$work/error-C.txt" ||
        fail "LANG=C $program $option: $(cat "$work/error-C.txt")"
done

# The menu entry and its icon where the desktop looks for them.
menu=/usr/share/applications/raumsonde.desktop
check "menu entry $menu" test -f "$menu"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$menu" | head -n 1)
[ "$(command -v "$exec_program")" = /usr/bin/raumsonde ] ||
    fail "the menu's Exec=$exec_program is not found as /usr/bin/raumsonde"
icon_name=$(sed -n 's/^Icon=//p' "$menu")
for size in "${icon_sizes[@]}"; do
    check "icon ${size}x${size} installed" test -f "/usr/share/icons/hicolor/${size}x${size}/apps/$icon_name.png"
    if [ -f /usr/share/icons/hicolor/index.theme ]; then
        grep -E '^Directories=' /usr/share/icons/hicolor/index.theme | grep -qE "[=,]${size}x${size}/apps(,|$)" ||
            fail "the hicolor theme has no ${size}x${size}/apps folder"
    fi
done
for page in raumsonde raumsonde-sim; do
    [ "$(man -w "$page" 2>/dev/null)" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page: $(man -w "$page" 2>&1)"
done

# --- Removed again --------------------------------------------------------------
if purge; then
    installed_by_us=0
else
    cat "$work/purge.log"
    fail "apt-get remove --purge raumsonde"
fi
[ -z "$(status)" ] || [ "$(status)" = not-installed ] || fail "dpkg still knows raumsonde: $(status)"
for path in "${expected[@]}" /usr/share/doc/raumsonde; do
    [ ! -e "$path" ] || fail "left behind: $path"
done
leftovers=$(find /var/lib/dpkg/info -name 'raumsonde.*' 2>/dev/null)
[ -z "$leftovers" ] || fail "dpkg keeps: $leftovers"

if [ "$failures" != 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package built, checked, installed, used and removed"
