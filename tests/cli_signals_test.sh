#!/usr/bin/env bash
# raumsonde-sim interrupted during a run: on INT, TERM and HUP it removes its
# temporary files and leaves the earlier files as they were, with unnamed
# temporary files and without (the shim takes them away, as NFS or vfat do).
# KILL cannot be caught: without unnamed files, what remains is one
# "NAME.raumsonde-XXXXXX" per output beside the earlier files.
# Usage: cli_signals_test.sh RAUMSONDE-SIM NO-TMPFILE-SHIM
set -u
set -m  # background runs in their own group: they do not ignore SIGINT
sim="$1"
no_tmpfile_shim="$2"
. "$(dirname "$0")/check.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

. "$(dirname "$0")/output_folder.sh"
# How many temporary files the process has open in the folder: unnamed ones
# show as "#NUMBER (deleted)", named ones by their name.
temp_files() { ls -l "/proc/$1/fd" 2>/dev/null | grep -cE -- "$d/(#|[a-z]+\.(csv|png)\.raumsonde-)"; }

# interrupt TMPFILE SIGNAL: a full run with three outputs (tens of seconds)
# is given SIGNAL once its temporary files are open.
interrupt() {
    local tmpfile="$1" signal="$2" what="$2, $1 temporary files"
    fresh
    before=$(snapshot)
    local settings=()
    [ "$tmpfile" = named ] && settings=(LD_PRELOAD="$no_tmpfile_shim")
    env "${settings[@]}" "$sim" --output "$d/lauf.csv" --orbit-png "$d/bahn.png" --velocity-png "$d/geschw.png" \
        >/dev/null 2>/dev/null &
    pid=$!
    for _ in $(seq 200); do
        [ "$(temp_files "$pid")" -ge 3 ] && break
        sleep 0.05
    done
    check "$what: the run was underway with its three temporary files" test "$(temp_files "$pid")" -eq 3
    kill "-$signal" "$pid"
    wait "$pid"
    rc=$?
    check "$what: ended by the signal (status $rc)" test "$rc" -eq $((128 + $(kill -l "$signal")))
}

for tmpfile in unnamed named; do
    for signal in INT TERM HUP; do
        interrupt "$tmpfile" "$signal"
        check "$signal, $tmpfile temporary files: earlier files as they were, nothing else" test "$(snapshot)" = "$before"
    done
done

interrupt unnamed KILL
check "KILL, unnamed temporary files: earlier files as they were, nothing else" test "$(snapshot)" = "$before"
interrupt named KILL
left=$(ls -A "$d" | grep -vxE 'lauf\.csv|bahn\.png' | sort | tr '\n' ' ')
check "KILL, named temporary files: one NAME.raumsonde-XXXXXX per output is left ($left)" \
    test -n "$(echo "$left" | grep -E '^bahn\.png\.raumsonde-[A-Za-z0-9]{6} geschw\.png\.raumsonde-[A-Za-z0-9]{6} lauf\.csv\.raumsonde-[A-Za-z0-9]{6} $')"
rm -f "$d"/*.raumsonde-*
check "KILL, named temporary files: earlier files as they were" test "$(snapshot)" = "$before"

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
