#!/usr/bin/env bash
# raumsonde-sim on disks that fill up or fail while it writes its files:
# every fault exits 2 with one German message naming the file and the cause,
# every earlier file stays byte for byte with its mode, and nothing else is
# left in the folder. Faults come from a preloaded shim; a real full tmpfs is
# used as well where this test may mount one.
# Usage: cli_faults_test.sh RAUMSONDE-SIM FAULT-SHIM NO-TMPFILE-SHIM [table|sweep]
# "table" (the default): good runs, the table of cases, an undo that fails,
# a full tmpfs. "sweep": every call of a run with three outputs fails once.
set -u
sim="$1"
fault_shim="$2"
no_tmpfile_shim="$3"
part="${4:-table}"
. "$(dirname "$0")/check.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

. "$(dirname "$0")/output_folder.sh"
no_space="Auf dem Gerät ist kein Speicherplatz mehr verfügbar"
io_error="Ein- oder Ausgabefehler des Geräts"
quota="Das zugewiesene Speicherkontingent ist erschöpft"
outputs() {  # outputs SET: the options for a set of outputs
    case "$1" in
    csv) echo --output "$d/lauf.csv" ;;
    png) echo --orbit-png "$d/bahn.png" ;;
    all) echo --output "$d/lauf.csv" --orbit-png "$d/bahn.png" --velocity-png "$d/geschw.png" ;;
    png+stdout) echo --orbit-png "$d/bahn.png" ;;
    esac
}
# run_sim TMPFILE FAULT SET: one short run under the shims; stdout to
# $work/out, stderr (without the no-tmpfile shim's note) to $work/err, the
# shim's counts to $work/log. Sets rc.
run_sim() {
    local tmpfile="$1" spec="$2" set="$3" preload="$fault_shim"
    [ "$tmpfile" = unnamed ] || preload="$fault_shim:$no_tmpfile_shim"
    local settings=(LD_PRELOAD="$preload" RAUMSONDE_FAULT_DIR="$d" RAUMSONDE_FAULT_LOG="$work/log")
    [ -n "$spec" ] && settings+=(RAUMSONDE_FAULT="$spec")
    [ "$set" = png+stdout ] && settings+=(RAUMSONDE_FAULT_STDOUT=1)
    rm -f "$work/log"
    # shellcheck disable=SC2046  # the options are words without blanks
    env "${settings[@]}" "$sim" --max-steps 6000 $(outputs "$set") >"$work/out" 2>"$work/err.all"
    rc=$?
    grep -v '^no-tmpfile-shim:' "$work/err.all" >"$work/err"
}

# fault_case TMPFILE FAULT SET CAUSE: the fault gives exit 2 and one message
# "<kind> '<file>' kann nicht geschrieben werden: CAUSE." and changes nothing.
fault_case() {
    local tmpfile="$1" spec="$2" set="$3" cause="$4"
    local what="$spec, $set, $tmpfile temporary files"
    fresh
    local before
    before=$(snapshot)
    run_sim "$tmpfile" "$spec" "$set"
    check "$what: the fault was injected" grep -q '^injected' "$work/log"
    check "$what: exit 2" test "$rc" -eq 2
    local file="(Ausgabedatei|Bilddatei) '$d/[a-z]+\.(csv|png)'"
    [ "$set" = png+stdout ] && file="Die Standardausgabe"
    check "$what: one message with the cause" \
        test "$(wc -l <"$work/err")" -eq 1 -a -n "$(grep -E "^$file kann nicht geschrieben werden: $cause\.$" "$work/err")"
    check "$what: earlier files as they were, nothing else" test "$(snapshot)" = "$before"
}

sweep() {
# The sweep: with three outputs, every call of every kind fails once.
for tmpfile in unnamed named; do
    fresh
    run_sim "$tmpfile" "" all
    cp "$work/log" "$work/counts"
    for call in write fsync dirsync close rename link; do
        calls=$(awk -v c="$call" '$1 == c { print $2 }' "$work/counts")
        case "$call:$tmpfile" in
        link:named) check "sweep, $tmpfile: no link without unnamed files" test "$calls" -eq 0 ;;
        dirsync:*) check "sweep, $tmpfile: the folder is synced ($calls)" test "$calls" -ge 1 ;;
        *) check "sweep, $tmpfile: the run makes $call calls ($calls)" test "$calls" -ge 3 ;;
        esac
        error=EIO cause=$io_error
        [ "$call" = write ] && error=ENOSPC cause=$no_space
        for ((n = 1; n <= calls; n++)); do fault_case "$tmpfile" "$call:$n:$error" all "$cause"; done
    done
done
}

table() {
# A good run under the counting shim: the files in place, modes kept.
for tmpfile in unnamed named; do
    fresh
    run_sim "$tmpfile" "" all
    check "good run, $tmpfile temporary files: exit 0" test "$rc" -eq 0
    check "good run, $tmpfile temporary files: just the three files" \
        test "$(ls -A "$d" | tr '\n' ' ')" = "bahn.png geschw.png lauf.csv "
    check "good run, $tmpfile temporary files: the CSV written" grep -q '^6000,5999,' "$d/lauf.csv"
    check "good run, $tmpfile temporary files: modes of the replaced files kept, the new one 0666 less umask" \
        test "$(stat -c %a "$d/lauf.csv" "$d/bahn.png" "$d/geschw.png" | tr '\n' ' ')" = \
        "444 640 $(printf '%o' $(( 0666 & ~$(umask) ))) "
    check "good run, $tmpfile temporary files: each file synced before it got its name ($(grep '^unsynced' "$work/log" | tr '\n' ' '))" \
        test -z "$(grep '^unsynced' "$work/log")"
done

# The longest name the folder takes: the temporary name beside it is cut to
# fit; one byte more is the system's refusal.
long=$(printf 'x%.0s' $(seq 250))
for tmpfile in unnamed named; do
    preload="$fault_shim"
    [ "$tmpfile" = unnamed ] || preload="$fault_shim:$no_tmpfile_shim"
    fresh
    LD_PRELOAD="$preload" "$sim" --max-steps 0 --output "$d/$long.csv" >/dev/null 2>"$work/err"
    rc=$?
    check "254-byte name, $tmpfile temporary files: exit 0 ($(grep -v '^no-tmpfile-shim:' "$work/err"))" test "$rc" -eq 0
    check "254-byte name, $tmpfile temporary files: written, nothing else" \
        test "$(ls -A "$d" | sort | tr '\n' ' ')" = "bahn.png lauf.csv $long.csv "
    fresh
    LD_PRELOAD="$preload" "$sim" --max-steps 0 --output "$d/xx$long.csv" >/dev/null 2>"$work/err.all"
    check "256-byte name, $tmpfile temporary files: exit 2" test $? -eq 2
    check "256-byte name, $tmpfile temporary files: message" test "$(grep -v '^no-tmpfile-shim:' "$work/err.all")" = \
        "Ausgabedatei '$d/xx$long.csv' kann nicht geschrieben werden: Der Dateiname ist zu lang."
done

# The table: each output kind alone, a disk that fills up halfway, a quota,
# the file's own fsync (the first of the run), and the standard output
# failing once the picture is ready. Three
# outputs at once are the sweep's below.
while read -r tmpfile spec set cause; do
    fault_case "$tmpfile" "$spec" "$set" "${!cause}"
done <<'EOF'
unnamed write:1:ENOSPC   csv        no_space
unnamed write:1:SHORT    csv        no_space
named   write:1:EDQUOT   csv        quota
unnamed write:1:ENOSPC   png        no_space
named   write:1:SHORT    png        no_space
named   fsync:1:EIO      png        io_error
unnamed write:2:ENOSPC   png+stdout no_space
named   write:2:EIO      png+stdout io_error
EOF

# A sweep's journal on such a disk: its first line, its name in the folder
# and each launch's line are written and made durable, each checked; a
# fault ends the sweep with the journal named and the cause.
j="$work/journal-folder"
while read -r spec cause; do
    rm -rf "$j" && mkdir "$j"
    LD_PRELOAD="$fault_shim" RAUMSONDE_FAULT_DIR="$j" RAUMSONDE_FAULT_LOG="$work/log" RAUMSONDE_FAULT="$spec" \
        "$sim" --sweep 16100:16200:100 --jupiter --max-steps 600 --jobs 1 --resume "$j/sweep.journal" \
        >"$work/out" 2>"$work/err"
    rc=$?
    check "journal, $spec: the fault was injected" grep -q '^injected' "$work/log"
    check "journal, $spec: exit 2, nothing on stdout" test "$rc" -eq 2 -a ! -s "$work/out"
    check "journal, $spec: the message" \
        grep -qx "Fortsetzungsdatei '$j/sweep.journal' kann nicht geschrieben werden: ${!cause}." "$work/err"
done <<'EOF'
write:1:ENOSPC  no_space
fsync:1:EIO     io_error
dirsync:1:EIO   io_error
write:2:EDQUOT  quota
fsync:3:EIO     io_error
EOF

# A file system that cannot exchange two names (NFS, vfat): the old
# versions are kept by a second name until all are in place, then dropped.
fresh
run_sim unnamed exchange:1-3:EINVAL all
check "no exchange: the fault was injected" grep -q '^injected' "$work/log"
check "no exchange: exit 0" test "$rc" -eq 0
check "no exchange: the three files replaced, nothing else" \
    test "$(ls -A "$d" | tr '\n' ' ')$(grep -c '^6000,5999,' "$d/lauf.csv")" = "bahn.png geschw.png lauf.csv 1"
check "no exchange: modes kept" test "$(stat -c %a "$d/lauf.csv" "$d/bahn.png" | tr '\n' ' ')" = "444 640 "

# Without exchange, the third file fails after two are in place: the two
# come back from their second names.
fresh
before=$(snapshot)
run_sim unnamed exchange:1-2:EINVAL,rename:3:EIO all
check "no exchange, then a failure: exit 2" test "$rc" -eq 2
check "no exchange, then a failure: message" test "$(cat "$work/err")" = \
    "Bilddatei '$d/geschw.png' kann nicht geschrieben werden: $io_error."
check "no exchange, then a failure: earlier files as they were, nothing else" test "$(snapshot)" = "$before"

# The third file fails after two are in place, and the second cannot be put
# back (the undo goes newest first): the message says so and where the old
# version lies; the first is put back.
fresh
run_sim unnamed rename:3-4:EIO all
check "rename and its undo fail: exit 2" test "$rc" -eq 2
old=$(sed -n "s/.*Bilddatei '[^']*' ist schon ersetzt, die alte Fassung liegt unter '\([^']*\)'.*/\1/p" "$work/err")
check "rename and its undo fail: the message names the old version" test -n "$old"
check "rename and its undo fail: the old version is there" test "$(cat "$old" 2>/dev/null)" = "altes Bild"
check "rename and its undo fail: the first file was put back" test "$(cat "$d/lauf.csv")" = "ein früherer Lauf"
check "rename and its undo fail: no other file" \
    test "$(ls -A "$d" | sort | tr '\n' ' ')" = "$(printf '%s\n' bahn.png lauf.csv "${old##*/}" | sort | tr '\n' ' ')"

# Qt without its offscreen platform: a German message and exit 2, no abort.
fresh
before=$(snapshot)
LD_PRELOAD="$fault_shim" RAUMSONDE_FAULT_DLOPEN=libqoffscreen "$sim" --max-steps 10 --orbit-png "$d/bahn.png" \
    >"$work/out" 2>"$work/err"
check "offscreen platform missing: exit 2" test $? -eq 2
check "offscreen platform missing: message" test "$(cat "$work/err")" = \
    'Die Bilder können nicht gezeichnet werden: Qt kann seine Plattform "offscreen" nicht laden.'
check "offscreen platform missing: earlier files as they were, nothing else" test "$(snapshot)" = "$before"

# A real full tmpfs, where this test may mount one (in a mount namespace of
# its own, so nothing is left mounted).
cat >"$work/inside.sh" <<'EOF'
set -u
sim="$1" t="$2"
mount -t tmpfs -o size=64k tmpfs "$t" 2>/dev/null || { echo "skip: cannot mount a tmpfs here"; exit 77; }
report() {  # report CASE RC
    echo "$1 rc=$2"
    echo "$1 err=$(cat "$t.err")"
    echo "$1 files=$(ls -A "$t" | tr '\n' ' ')"
    echo "$1 kept=$(cat "$t/lauf.csv" "$t/bahn.png" 2>/dev/null | tr '\n' ' ')"
}
echo keep >"$t/lauf.csv"
dd if=/dev/zero of="$t/fill" bs=1k count=64 2>/dev/null
"$sim" --max-steps 6000 --output "$t/lauf.csv" >/dev/null 2>"$t.err"
report full $?
rm "$t/fill"
echo bild >"$t/bahn.png"
dd if=/dev/zero of="$t/fill" bs=4k count=$(( $(df --output=avail -k "$t" | tail -1) / 4 - 1 )) 2>/dev/null
echo "4k avail=$(df --output=avail -k "$t" | tail -1 | tr -d ' ')"
"$sim" --max-steps 6000 --output "$t/lauf.csv" --orbit-png "$t/bahn.png" >/dev/null 2>"$t.err"
report 4k $?
EOF
mkdir "$work/t"
if [ "$(id -u)" -eq 0 ]; then unshare_args=(-m); else unshare_args=(-r -m); fi
if unshare "${unshare_args[@]}" true 2>/dev/null; then
    unshare "${unshare_args[@]}" bash "$work/inside.sh" "$sim" "$work/t" >"$work/tmpfs" 2>&1
    tmpfs_rc=$?
else
    tmpfs_rc=77
    echo "skip: no mount namespace here (unshare ${unshare_args[*]})" >"$work/tmpfs"
fi
if [ "$tmpfs_rc" -eq 77 ]; then
    echo "skip tmpfs cases: $(cat "$work/tmpfs")"
else
    line() { sed -n "s/^$1 $2=//p" "$work/tmpfs"; }
    check "full tmpfs, CSV: exit 2" test "$(line full rc)" = 2
    check "full tmpfs, CSV: message" \
        test "$(line full err)" = "Ausgabedatei '$work/t/lauf.csv' kann nicht geschrieben werden: $no_space."
    check "full tmpfs, CSV: old file kept, nothing else" \
        test "$(line full files)$(line full kept)" = "fill lauf.csv keep "
    check "tmpfs with 4 KiB free: so it was" test "$(line 4k avail)" = 4
    check "tmpfs with 4 KiB free, CSV and picture: exit 2" test "$(line 4k rc)" = 2
    check "tmpfs with 4 KiB free, CSV and picture: message" \
        test "$(line 4k err)" = "Bilddatei '$work/t/bahn.png' kann nicht geschrieben werden: $no_space."
    check "tmpfs with 4 KiB free, CSV and picture: old files kept, nothing else" \
        test "$(line 4k files)$(line 4k kept)" = "bahn.png fill lauf.csv keep bild "
fi
}

"$part"

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
