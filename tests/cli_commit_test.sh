#!/usr/bin/env bash
# raumsonde-sim interrupted at each step of its commit, the moment its files
# go into place. The fault shim sends the signal from the process itself
# just before the chosen call, so it lands exactly there. INT, TERM or HUP
# before the swap leave the earlier files (exit 128+N); during or after it
# the run ends as if none had come (exit 0, summary). KILL leaves a record
# and temporary names, at worst a mixed set; the next run that writes into
# the folder finishes that commit or undoes it, and nothing else is left.
# Usage: cli_commit_test.sh RAUMSONDE-SIM FAULT-SHIM NO-TMPFILE-SHIM
set -u
sim="$1"
fault_shim="$2"
no_tmpfile_shim="$3"
. "$(dirname "$0")/check.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

. "$(dirname "$0")/output_folder.sh"
outputs=(--max-steps 0 --output "$d/lauf.csv" --orbit-png "$d/bahn.png" --velocity-png "$d/geschw.png")

# The earlier and the new versions to compare with.
fresh
mkdir "$work/old" "$work/new"
cp "$d/lauf.csv" "$d/bahn.png" "$work/old/"
"$sim" "${outputs[@]}" 2>/dev/null && mv "$d"/*.csv "$d"/*.png "$work/new/"
check "the new versions: three files" test "$(ls "$work/new" | tr '\n' ' ')" = "bahn.png geschw.png lauf.csv "
new_modes="444 640 $(printf '%o' $(( 0666 & ~$(umask) )))"

# The folder as "NAME:VERSION" words, sorted: VERSION is old or new (the
# earlier or the new version of the target the name belongs to), record for
# a commit record, ? for anything else; random letters shown as XXXXXX.
# The next run's own andere.csv is left out.
shape() (
    cd "$d" && shopt -s dotglob nullglob
    for f in *; do
        [ "$f" = andere.csv ] && continue
        target=${f%%.raumsonde-*}
        version='?'
        if [[ "$f" =~ ^\.raumsonde-commit-[A-Za-z0-9]{6}$ ]]; then version=record
        elif cmp -s "$f" "$work/new/$target"; then version=new
        elif cmp -s "$f" "$work/old/$target" 2>/dev/null; then version=old
        fi
        [[ "$f" =~ ^(.*raumsonde-(commit-)?)[A-Za-z0-9]{6}$ ]] && f="${BASH_REMATCH[1]}XXXXXX"
        echo "$f:$version"
    done | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
)
old="bahn.png:old lauf.csv:old"
new="bahn.png:new geschw.png:new lauf.csv:new"
forward="Hinweis: Ein abgebrochener Lauf hatte das Ersetzen von '$d/lauf.csv', '$d/bahn.png', '$d/geschw.png' nicht abgeschlossen; das ist jetzt nachgeholt."
back="Hinweis: Ein abgebrochener Lauf hatte '$d/lauf.csv', '$d/bahn.png', '$d/geschw.png' noch nicht ersetzt; seine angefangenen Dateien sind entfernt, die früheren bleiben, wie sie waren."

# interrupted TMPFILE POINT SIGNAL RC LEFT [NOTE FINALLY]: the run gets
# SIGNAL just before the call POINT (CALL:N, as the shim counts in the
# folder) and ends with RC, leaving the folder as LEFT; after a KILL the
# next run into the folder says NOTE (forward, back or none) and leaves it
# as FINALLY.
# TMPFILE: unnamed; named (no unnamed temporary files); named-noexchange
# (and no exchange of two names either, as NFS).
interrupted() {
    local tmpfile="$1" point="$2" signal="$3" rc="$4" left="$5" note="$6" finally="$7"
    local what="$signal before $point, $tmpfile temporary files"
    fresh
    local preload="$fault_shim" settings=()
    [ "$tmpfile" = unnamed ] || preload="$fault_shim:$no_tmpfile_shim"
    [ "$tmpfile" = named-noexchange ] && settings+=(RAUMSONDE_FAULT=exchange:1-3:EINVAL)
    rm -f "$work/log"
    # (The shell's own word on a killed child goes with the child's stderr.)
    { env LD_PRELOAD="$preload" RAUMSONDE_FAULT_DIR="$d" RAUMSONDE_FAULT_LOG="$work/log" \
        RAUMSONDE_FAULT_SIGNAL="$point:$signal" "${settings[@]}" "$sim" "${outputs[@]}" >/dev/null 2>"$work/err"; } 2>/dev/null
    local status=$?
    check "$what: the signal came there" grep -qx "signal ${point/:/ }" "$work/log"
    check "$what: exit $rc (got $status)" test "$status" -eq "$rc"
    if [ "$rc" -eq 0 ]; then
        check "$what: the summary" grep -q '^steps=0 ' "$work/err"
    fi
    check "$what: left $left (got $(shape))" test "$(shape)" = "$left"
    # Where a signal left a tidy folder, there is nothing for a next run.
    [ "$signal" != KILL ] && return
    "$sim" --max-steps 0 --output "$d/andere.csv" >/dev/null 2>"$work/next.all"
    check "$what: the next run exits 0" test $? -eq 0
    grep -v '^steps=' "$work/next.all" >"$work/next"
    case "$note" in
    forward) check "$what: the next run says it finished the commit" test "$(cat "$work/next")" = "$forward" ;;
    back) check "$what: the next run says it undid the commit" test "$(cat "$work/next")" = "$back" ;;
    none) check "$what: the next run says nothing" test ! -s "$work/next" ;;
    esac
    check "$what: then $finally (got $(shape))" test "$(shape)" = "$finally"
    if [ "$finally" = "$new" ]; then
        check "$what: modes kept" test "$(cd "$d" && stat -c %a lauf.csv bahn.png geschw.png | tr '\n' ' ')" = "$new_modes "
    fi
}

# With unnamed temporary files the commit makes, in the folder: fsync 1-3
# (the new versions), write and fsync 4 (the record), link 1 (the record),
# link 2-4 (the new versions' temporary names), dirsync 1, rename 1-3
# (exchange, exchange, rename), dirsync 2, unlink 1-2 (the old versions),
# unlink 3 (the record).
rec=".raumsonde-commit-XXXXXX:record"
tl="lauf.csv.raumsonde-XXXXXX" tb="bahn.png.raumsonde-XXXXXX" tg="geschw.png.raumsonde-XXXXXX"
while IFS='|' read -r tmpfile point signal rc left note finally; do
    interrupted "$tmpfile" "$point" "$signal" "$rc" "$left" "$note" "$finally"
done <<EOF
unnamed|link:1|KILL|137|$old|none|$old
unnamed|link:3|KILL|137|$rec bahn.png:old $tl:new lauf.csv:old|back|$old
unnamed|dirsync:1|KILL|137|$rec $tb:new bahn.png:old $tg:new $tl:new lauf.csv:old|forward|$new
unnamed|rename:2|KILL|137|$rec $tb:new bahn.png:old $tg:new $tl:old lauf.csv:new|forward|$new
unnamed|unlink:1|KILL|137|$rec $tb:old bahn.png:new geschw.png:new $tl:old lauf.csv:new|forward|$new
unnamed|link:3|TERM|143|$old
unnamed|dirsync:1|INT|130|$old
unnamed|rename:1|HUP|0|$new
unnamed|rename:2|TERM|0|$new
unnamed|unlink:1|INT|0|$new
named|fsync:1|KILL|137|$tb:? bahn.png:old $tg:? $tl:new lauf.csv:old|none|$tb:? bahn.png:old $tg:? $tl:new lauf.csv:old
named|rename:2|KILL|137|$rec $tb:new bahn.png:old $tg:new $tl:old lauf.csv:new|forward|$new
named-noexchange|rename:2|KILL|137|$rec $tb:new $tb:old bahn.png:old $tg:new $tl:old lauf.csv:new|forward|$new
EOF

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
