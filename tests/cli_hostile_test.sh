#!/usr/bin/env bash
# raumsonde-sim against hostile input: every bad launch exits 2 with one clear
# message, prints nothing on stdout and leaves the output file as it was.
# Usage: cli_hostile_test.sh RAUMSONDE-SIM NO-TMPFILE-SHIM
set -u
sim="$1"
shim="$2"
. "$(dirname "$0")/check.sh"
skip() { echo "skip $1"; }

previous="$work/previous.csv"
fresh_previous() { printf 'ein früherer Lauf\n' >"$previous"; }

# reject DESCRIPTION MATCH EXPECTED ARGS...: exit 2, stderr is EXPECTED
# (MATCH "exact") or starts with it (MATCH "prefix"), stdout empty, the
# earlier output file untouched and nothing else left in the folder.
reject() {
    local what="$1" match="$2" expected="$3"; shift 3
    fresh_previous
    "$sim" "$@" >"$work/out" 2>"$work/err"
    local rc=$?
    check "$what: exit 2" test "$rc" -eq 2
    check "$what: nothing on stdout" test ! -s "$work/out"
    local err
    err=$(cat "$work/err")
    if [ "$match" = exact ]; then
        check "$what: message" test "$err" = "$expected"
    else
        check "$what: message" test "${err#"$expected"}" != "$err"
    fi
    check "$what: earlier file untouched" test "$(cat "$previous")" = "ein früherer Lauf"
    check "$what: no stray file" test "$(ls -A "$work" | sort | tr '\n' ' ')" = "err out previous.csv "
}
# The German runtime message for a text that does not read as a number.
not_a_number() { printf "'%s' ist kein gültiger Gleitkommawert" "$1"; }
bad_steps() { printf "Ungültige Schrittzahl '%s': erwartet wird eine ganze Zahl ab 0." "$1"; }

# Linux caps a single argument at 128 KiB (MAX_ARG_STRLEN, with its NUL), so
# this is the longest speed text a command line can carry; ten megabytes go
# through the reader in the unit tests.
longest=$(( 128 * 1024 - 1 ))
ones=$(head -c "$longest" /dev/zero | tr '\0' '1')

# Speeds, read with "." as the separator.
speed() { local what="$1" match="$2" expected="$3" text="$4" steps="${5:-6000}"
          reject "speed $what" "$match" "$expected" --speed "$text" --decimal-separator . --max-steps "$steps" \
                 --output "$previous"; }
speed "1e4000 (extended, beyond a double)" exact "Gleitkommaüberlauf" "1e4000"
speed "-1e4000"                          exact "Gleitkommaüberlauf" "-1e4000"
speed "nan"                              exact "$(not_a_number nan)" "nan"
speed "inf"                              exact "$(not_a_number inf)" "inf"
speed "hexadecimal"                      exact "$(not_a_number 0x10)" "0x10"
speed "full-width digits"                exact "$(not_a_number '１２３')" "１２３"
speed "embedded tab"                     exact "$(not_a_number $'162\t60')" $'162\t60'
speed "trailing tab"                     exact "$(not_a_number $'16260\t')" $'16260\t'
speed "lone +"                           exact "$(not_a_number +)" "+"
speed "lone -"                           exact "$(not_a_number -)" "-"
speed "$longest digits (beyond range)"   exact "$(not_a_number "$ones")" "$ones"
# 0.01 × speed does not fit 64 bits at the start: fails before any step.
speed "1e21 at the start"                exact "Ungültige Gleitkommaoperation" "1e21" 0
# Valid at the start; the speed readout of the first sample (step 6000)
# does not fit 64 bits.
speed "1e19 at the first sample"         exact "Ungültige Gleitkommaoperation" "1e19"
speed "-1e19 at the first sample"        exact "Ungültige Gleitkommaoperation" "-1e19"

# Step limits.
steps() { reject "--max-steps $1" exact "$(bad_steps "$1")" --max-steps "$1" --output "$previous"; }
steps -1
steps 18446744073709551616  # 2^64
steps 99999999999999999999999
steps abc
steps 1e3
steps ""

# Places that cannot be written.
output() { local what="$1" target="$2"
           reject "output $what" prefix "Ausgabedatei '$target' kann nicht geschrieben werden: " \
                  --max-steps 10 --output "$target"; }
output "into a missing folder" "$work/fehlt/lauf.csv"
output "under a regular file" "$previous/lauf.csv"
output "under /etc/passwd" "/etc/passwd/lauf.csv"
output "into /proc" "/proc/raumsonde-lauf.csv"
output "onto a folder" "$work"
output "empty name" ""
check "nothing created under /proc" test ! -e /proc/raumsonde-lauf.csv
if [ "$(id -u)" -ne 0 ]; then
    mkdir "$work/readonly" && chmod 555 "$work/readonly"
    "$sim" --max-steps 10 --output "$work/readonly/lauf.csv" >/dev/null 2>"$work/err"
    check "output into a read-only folder: exit 2" test $? -eq 2
    check "output into a read-only folder: nothing created" test -z "$(ls -A "$work/readonly")"
    rm -rf "$work/readonly" "$work/err"
else
    skip "output into a read-only folder (root writes into any folder)"
fi

# One value per option, one file per output.
for option in --preset --speed --decimal-separator --max-steps --output --orbit-png --velocity-png; do
    case "$option" in
    --output | --orbit-png | --velocity-png) values=("$previous" "$work/zwei") ;;
    --decimal-separator) values=(, .) ;;
    *) values=(1 1) ;;
    esac
    reject "$option twice" exact "Die Option $option ist mehrfach angegeben; sie nimmt nur einen Wert." \
        "$option" "${values[0]}" "$option" "${values[1]}"
done
same_file() {  # same_file DESCRIPTION FIRST SECOND
    reject "the same file twice: $1" exact "Bilddatei '$3' kann nicht geschrieben werden: Dieselbe Datei ist schon als Ausgabedatei '$2' angegeben; jede Ausgabe braucht ihre eigene Datei." \
        --max-steps 10 --output "$2" --orbit-png "$3"
}
same_file "by the same name" "$previous" "$previous"
same_file "by another spelling" "$previous" "$work/./previous.csv"
same_file "not yet there" "$work/neu.csv" "$work//neu.csv"

# Qt's parser speaks German, wrapped in our own German.
reject "value missing" exact "Ungültige Befehlszeile: Nach '--output' fehlt der Wert." --output
reject "value for a switch" exact "Ungültige Befehlszeile: Wert unerwartet nach '--jupiter'." --jupiter=ja
reject "Qt's own help" exact "Unbekannte Option: help-all" --help-all
reject "Qt's own platform option (read as -p -l ...)" exact "Unbekannte Option: p" -platform xcb --output "$previous"

# File names are bytes: one that is not UTF-8 is written as given, and a
# message shows it as given.
"$sim" --max-steps 10 --output "$work/lauf"$'\xff'".csv" >/dev/null 2>&1
check "non-UTF-8 file name: exit 0" test $? -eq 0
check "non-UTF-8 file name: written under exactly that name" test -f "$work/lauf"$'\xff'".csv"
rm -f "$work/lauf"$'\xff'".csv"
reject "non-UTF-8 folder that is missing" exact \
    "Ausgabedatei '$work/fehlt"$'\xff'"/x.csv' kann nicht geschrieben werden: Datei oder Ordner nicht gefunden." \
    --max-steps 10 --output "$work/fehlt"$'\xff'"/x.csv"

# A symbolic link at the output path: followed to its file, which is
# replaced, except when it lies in a sticky folder everyone may write to and
# belongs neither to the user nor to the folder's owner.
links="$(mktemp -d)"
mkdir "$links/shared" "$links/plain" && chmod 1777 "$links/shared"
printf 'geheim\n' >"$links/victim"
followed() {  # followed DESCRIPTION LINK
    printf 'geheim\n' >"$links/victim"
    "$sim" --max-steps 10 --output "$2" >/dev/null 2>&1
    check "$1: exit 0" test $? -eq 0
    check "$1: the link is still a link" test -L "$2"
    check "$1: its file replaced" grep -q '^step,' "$links/victim"
    check "$1: nothing else in the link's folder" test "$(ls -A "$(dirname "$2")")" = "$(basename "$2")"
}
ln -s ../victim "$links/shared/mine"
followed "own link in a sticky folder" "$links/shared/mine"
ln -s ../victim "$links/plain/link"
if [ "$(id -u)" -eq 0 ] && chown -h nobody "$links/plain/link" 2>/dev/null; then
    followed "someone else's link in a plain folder" "$links/plain/link"
    ln -s ../victim "$links/shared/planted" && chown -h nobody "$links/shared/planted"
    printf 'geheim\n' >"$links/victim"
    "$sim" --max-steps 10 --output "$links/shared/planted" >"$work/out" 2>"$work/err"
    check "planted link in a sticky folder: exit 2" test $? -eq 2
    check "planted link in a sticky folder: message" test "$(cat "$work/err")" = \
        "Ausgabedatei '$links/shared/planted' kann nicht geschrieben werden: Der symbolische Verweis '$links/shared/planted' liegt in einem für alle beschreibbaren Ordner mit Sticky-Bit und gehört weder Ihnen noch dem Besitzer des Ordners; ihm wird nicht gefolgt."
    check "planted link in a sticky folder: its file untouched" test "$(cat "$links/victim")" = geheim
    rm -f "$work/out" "$work/err"
else
    skip "links owned by someone else (only root can make them)"
fi
rm -rf "$links"

# Odd but valid launches.
"$sim" --max-steps 0 >"$work/zero" 2>/dev/null
check "--max-steps 0: exit 0, header only" test $? -eq 0 -a "$(wc -l <"$work/zero")" -eq 1
"$sim" --speed 1e19 --decimal-separator . --max-steps 5999 >"$work/absurd" 2>/dev/null
check "1e19 runs until its first sample" test $? -eq 0 -a "$(wc -l <"$work/absurd")" -eq 1
# The longest argument, this time a number: 0,555… reads as about 0.56 m/s.
fives="0,$(head -c $(( longest - 2 )) /dev/zero | tr '\0' '5')"
"$sim" --speed "$fives" --decimal-separator , --max-steps 6000 >"$work/fives" 2>/dev/null
check "$longest-character speed that reads: exit 0" test $? -eq 0
check "$longest-character speed that reads: one sample" test "$(wc -l <"$work/fives")" -eq 2
rm -f "$work/zero" "$work/absurd" "$work/fives"

# A device is written in place (pipes: cli_test.sh); a full one is a write error.
if [ -c /dev/full ] && [ -w /dev/full ]; then
    "$sim" --max-steps 10 --output /dev/full >/dev/null 2>"$work/err"
    check "output into /dev/full: exit 2" test $? -eq 2
    check "output into /dev/full: message" grep -qF "Ausgabedatei '/dev/full' kann nicht geschrieben werden" "$work/err"
    check "output into /dev/full: still a device" test -c /dev/full
    rm -f "$work/err"
else
    skip "output into /dev/full (not here)"
fi

# Without unnamed temporary files the output goes through a named one beside
# the target; a failed run must remove it, a good one must rename it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
mkdir "$work/named"
LD_PRELOAD="$shim" "$sim" --speed 1e19 --decimal-separator . --output "$work/named/lauf.csv" >/dev/null 2>"$work/err"
check "named temporary file: failed run exits 2" test $? -eq 2
check "named temporary file: the shim was in effect" grep -q "refused O_TMPFILE" "$work/err"
check "named temporary file: failed run leaves nothing" test -z "$(ls -A "$work/named")"
LD_PRELOAD="$shim" "$sim" --max-steps 6000 --output "$work/named/lauf.csv" >/dev/null 2>&1
check "named temporary file: good run exits 0" test $? -eq 0
check "named temporary file: good run leaves just the file" test "$(ls -A "$work/named")" = "lauf.csv"

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
