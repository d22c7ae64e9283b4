#!/usr/bin/env bash
# The step's cost side by side, in one run on one machine: raumsonde-sim on
# the x87 (one thread, and with the planets' thread), raumsonde-sim built
# with the software binary80, and the runner for node (WebAssembly, one
# worker, and with the planets' worker). Preset 1 over STEPS steps (default
# 10,000,000), the time of a run of no steps taken off, so that start-up
# and loading count nowhere; then the whole time of preset 1 up to its
# auto-pause (step 9,400,388) in node, as a user waits for it.
#
#   bench/web_speed.sh [-n RUNS] [-s STEPS]
#
# Builds: build/ (native), build-soft/ (configure it with
#   cmake --preset default -B build-soft -DRAUMSONDE_SOFT_EXTENDED=ON
#   cmake --build build-soft --target raumsonde-sim),
# build-web/ (tools/web.sh). One thread means one processor (taskset -c 0):
# the runners then do not start the planets' thread. Every figure is the
# median of RUNS runs (default 3), the configurations taking turns.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3 steps=10000000
while getopts "n:s:" option; do
    case $option in
        n) runs=$OPTARG ;;
        s) steps=$OPTARG ;;
        *) exit 2 ;;
    esac
done
native=${BUILD_DIR:-build}/cli/raumsonde-sim
soft=${SOFT_BUILD_DIR:-build-soft}/cli/raumsonde-sim
web=${WEB_BUILD_DIR:-build-web}/raumsonde-sim.mjs
for program in "$native" "$soft" "$web"; do
    [ -e "$program" ] || { echo "$program is missing (see the top of $0)" >&2; exit 1; }
done
one=(taskset -c 0)
[ "$(nproc)" -ge 2 ] || echo "Only one processor here: the rows with two threads use one." >&2

names=("native x87, 1 thread" "native x87, 2 threads" "native software binary80, 1 thread"
       "WebAssembly (node), 1 thread" "WebAssembly (node), 2 threads")
commands=("${one[*]} $native" "$native" "${one[*]} $soft" "${one[*]} node $web" "node $web")

# Wall and processor seconds of one run, as "wall cpu".
measure() {
    local start end cpu
    local TIMEFORMAT='%U %S'
    start=$(date +%s%N)
    # shellcheck disable=SC2086  # the command is split on purpose
    cpu=$( { time $1 --preset 1 --decimal-separator . --max-steps "$2" >/dev/null 2>&1; } 2>&1)
    end=$(date +%s%N)
    awk -v w="$((end - start))" -v c="$cpu" 'BEGIN { split(c, t, " "); printf "%.6f %.6f\n", w / 1e9, t[1] + t[2] }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
autopause=9400388
for ((run = 1; run <= runs; ++run)); do
    for i in "${!commands[@]}"; do
        read -r w c < <(measure "${commands[$i]}" "$steps")
        read -r w0 c0 < <(measure "${commands[$i]}" 0)
        echo "$w $w0" >>"$work/wall$i"
        echo "$c $c0" >>"$work/cpu$i"
    done
    for i in 3 4; do
        read -r w c < <(measure "${commands[$i]}" "$autopause")
        echo "$w" >>"$work/autopause$i"
    done
done

per_step() { awk -v s="$steps" '{ print ($1 - $2) / s * 1e9 }' "$1" | median; }
printf 'preset 1, %d steps, median of %d runs (ns per step, start-up taken off); load %s\n\n' \
    "$steps" "$runs" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-38s %12s %12s %16s\n' "" "wall" "processor" "wall / x87 1t"
base=$(per_step "$work/wall0")
for i in "${!commands[@]}"; do
    wall=$(per_step "$work/wall$i")
    cpu=$(per_step "$work/cpu$i")
    printf '%-38s %12.1f %12.1f %16.2f\n' "${names[$i]}" "$wall" "$cpu" "$(awk -v a="$wall" -v b="$base" 'BEGIN { print a / b }')"
done
printf '\npreset 1 to its auto-pause (%d steps) in node, whole run: %.2f s with 1 thread, %.2f s with 2\n' \
    "$autopause" "$(median <"$work/autopause3")" "$(median <"$work/autopause4")"
