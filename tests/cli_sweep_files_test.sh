#!/usr/bin/env bash
# The sweep's own files as a user meets them: the final CSV that any CSV
# reader takes, journals and parts that refuse to lie (damaged, cut short,
# of another sweep, missing, locked), the paths they may and may not be,
# the batch job's log, and the launches that pass through Jupiter.
# The damage table of each kind is in sweep_test.cpp; here each way in once.
set -u
binary="$1"
. "$(dirname "$0")/check.sh"
# Every run bounded, so that one that waits for ever (on a pipe, a lock)
# fails the test instead of hanging it.
bounded_sim() { timeout 60 "$binary" "$@"; }
sim=bounded_sim

sweep=(--sweep 16100:16300:100 --both --max-steps 12000 --decimal-separator .)
"$sim" "${sweep[@]}" --output "$work/whole.csv" 2>"$work/whole.err"
check "whole sweep exits 0" test $? -eq 0

# The final CSV: plain, one header, the same number of fields on every line,
# read by Python's csv module (and pandas, where it is installed) without options.
check "the final CSV is read by the csv module" python3 - "$work/whole.csv" <<'EOF'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
assert rows[0][-1] == "inside_jupiter" and len(rows) == 7, rows[0]
assert all(len(r) == len(rows[0]) for r in rows), [len(r) for r in rows]
assert [r[0] for r in rows[1:]] == ["16100", "16100", "16200", "16200", "16300", "16300"]
EOF
# Debian's pandas is for Debian's Python, which may not be the first python3.
pandas_python=
for p in python3 /usr/bin/python3; do
    if "$p" -c 'import pandas' 2>/dev/null; then pandas_python=$p; break; fi
done
if [ -n "$pandas_python" ]; then
    check "the final CSV is read by pandas" "$pandas_python" - "$work/whole.csv" <<'EOF'
import pandas, sys
frame = pandas.read_csv(sys.argv[1])
assert frame.shape == (6, 10) and list(frame["launch_speed"]) == [16100, 16100, 16200, 16200, 16300, 16300]
assert list(frame["inside_jupiter"]) == [0] * 6
EOF
else
    echo "skip the final CSV read by pandas (python3-pandas is not installed)"
fi

# Parts merge to the whole, byte for byte; a part alone, or one cut short,
# does not.
for k in 1 2 3 4; do "$sim" "${sweep[@]}" --shard "$k/4" --output "$work/p$k.part" 2>/dev/null; done
"$sim" --merge "$work"/p{4,2,3,1}.part --output "$work/merged.csv" 2>"$work/err"
check "merge of four parts exits 0" test $? -eq 0
check "merge of four parts equals the whole sweep, byte for byte" cmp "$work/merged.csv" "$work/whole.csv"
check "merge says what it joined" grep -qx "6 Starts aus 4 Teilen." "$work/err"
bad "a part alone" "Es fehlen die Teile 2 bis 4 von 4; zusammengefügt wird nur ein vollständiger Sweep." \
    --merge "$work/p1.part" --output "$work/alone.csv"
check "a part alone: no output file" test ! -e "$work/alone.csv"
head -c -25 "$work/p2.part" >"$work/cut.part"
bad "a part cut inside its last number" "'$work/cut.part' ist unvollständig: Zeile 4 ist abgeschnitten." \
    --merge "$work/p1.part" "$work/cut.part" "$work/p3.part" "$work/p4.part"
"$sim" "${sweep[@]/12000/6000}" --shard 2/4 --output "$work/other.part" 2>/dev/null
bad "a part of another step limit" "'$work/other.part' gehört zu einem anderen Sweep als '$work/p1.part': dort max_steps=6000, hier max_steps=12000." \
    --merge "$work/p1.part" "$work/other.part" "$work/p3.part" "$work/p4.part"
sed '3s/^\(........\) 16\(.*\)/\1 17\2/' "$work/p3.part" >"$work/moved.part"
bad "a part whose line was changed" "'$work/moved.part', Zeile 3 ist beschädigt: ihre Prüfsumme stimmt nicht." \
    --merge "$work/p1.part" "$work/p2.part" "$work/moved.part" "$work/p4.part"

# Inputs must be files: a pipe or a device is refused without waiting.
mkfifo "$work/fifo"
for input in "$work/fifo" /dev/zero; do
    bad "merge of $input" "'$input' ist keine gewöhnliche Datei" --merge "$input"
    bad "resume from $input" "Fortsetzungsdatei '$input' ist keine gewöhnliche Datei" "${sweep[@]}" --resume "$input"
done
LC_ALL=C bad "a journal in a missing folder, in German whatever the locale" \
    "Fortsetzungsdatei '/nonexistent/j' kann nicht geöffnet werden: Datei oder Ordner nicht gefunden." \
    "${sweep[@]}" --resume /nonexistent/j

# A journal: resumed to the same file; a damaged line refused, the journal
# left as it is; the line a crash leaves dropped and computed again.
"$sim" "${sweep[@]}" --resume "$work/j" --output "$work/resumed.csv" 2>"$work/err"
check "a sweep with a journal equals the whole sweep" cmp "$work/resumed.csv" "$work/whole.csv"
check "a batch job's log: what the sweep does, at once" grep -qx "Sweep: 6 Starts, davon 0 schon in '$work/j'." "$work/err"
check "a batch job's log: the end" grep -qx "6 Starts." "$work/err"
cp "$work/j" "$work/j.good"
sed -i '3s/,12000,/,12001,/' "$work/j"
cp "$work/j" "$work/j.damaged"
bad "a journal line changed" "Fortsetzungsdatei '$work/j', Zeile 3 ist beschädigt: ihre Prüfsumme stimmt nicht." \
    "${sweep[@]}" --resume "$work/j" --output "$work/again.csv"
check "a journal line changed: the journal as it was" cmp "$work/j" "$work/j.damaged"
check "a journal line changed: no output file" test ! -e "$work/again.csv"
head -n 5 "$work/j.good" >"$work/j"
sed -n 6p "$work/j.good" | head -c 40 >>"$work/j"
"$sim" "${sweep[@]}" --resume "$work/j" --output "$work/again.csv" 2>"$work/err"
check "a line a crash cut: the sweep goes on" test $? -eq 0
check "a line a crash cut: said on stderr" grep -qF \
    "Fortsetzungsdatei '$work/j': Zeile 6 hatte kein Zeilenende (ein Abbruch beim Schreiben); sie ist entfernt, ihr Start wird neu gerechnet." \
    "$work/err"
check "a line a crash cut: computed again" grep -q "6 Starts, davon 4 aus" "$work/err"
check "a line a crash cut: the same file" cmp "$work/again.csv" "$work/whole.csv"

# A batch job's log: with no least time between the lines (a minute unless
# RAUMSONDE_PROGRESS_SECONDS says otherwise), a line at every tenth of the
# launches, counted from those a journal already holds. The lines follow the
# launches done, so they are the same however fast the machine is.
progress=(--sweep 16000:16900:100 --both --max-steps 6000 --decimal-separator . --jobs 2)
tenths() {  # FROM STEP TO: the progress lines expected, the time left as T
    for ((k = $1; k <= $3; k += $2)); do echo "Sweep: $k von 20 Starts fertig ($((k * 5)) %), noch etwa T."; done
}
log_of() { sed -E 's/noch etwa [0-9]+( min [0-9]+)? s[.]$/noch etwa T./' "$1"; }
RAUMSONDE_PROGRESS_SECONDS=0 "$sim" "${progress[@]}" --resume "$work/tenths.journal" --output /dev/null 2>"$work/log"
check "progress lines at every tenth" test "$(log_of "$work/log")" = "Sweep: 20 Starts, davon 0 schon in '$work/tenths.journal'.
$(tenths 2 2 18)
20 Starts."
head -n 8 "$work/tenths.journal" >"$work/tenths.kept" && mv "$work/tenths.kept" "$work/tenths.journal"
RAUMSONDE_PROGRESS_SECONDS=0 "$sim" "${progress[@]}" --resume "$work/tenths.journal" --output /dev/null 2>"$work/log"
check "progress lines counted from the journal's launches" test "$(log_of "$work/log")" = "Sweep: 20 Starts, davon 7 schon in '$work/tenths.journal'.
$(tenths 9 2 19)
20 Starts, davon 7 aus '$work/tenths.journal'."
RAUMSONDE_PROGRESS_SECONDS=1m bad "a bad least time between progress lines" \
    "Ungültiger Wert '1m' in RAUMSONDE_PROGRESS_SECONDS: erwartet wird eine ganze Zahl von Sekunden, etwa 600." \
    "${progress[@]}"

# One sweep at a time per journal: while another holds it, refused at once.
exec 9<"$work/j"
flock -x 9
bad "a journal another sweep holds" "Fortsetzungsdatei '$work/j' wird gerade von einem anderen Sweep benutzt (sie ist gesperrt)" \
    "${sweep[@]}" --resume "$work/j"
exec 9<&-
"$sim" "${sweep[@]}" --resume "$work/j" >/dev/null 2>&1
check "the journal free again: the sweep runs" test $? -eq 0

# How far the parts and journals are; a journal's line in writing does not count.
"$sim" "${sweep[@]}" --shard 1/2 --output "$work/s1.part" 2>/dev/null
"$sim" "${sweep[@]}" --shard 2/2 --resume "$work/s2.journal" >/dev/null 2>&1
head -c -10 "$work/s2.journal" >"$work/s2-cut.journal"
"$sim" --merge --status "$work/s1.part" "$work/s2-cut.journal" >"$work/status" 2>"$work/err"
check "status: exit 0" test $? -eq 0 -a ! -s "$work/err"
check "status of a part and a journal" test "$(cat "$work/status")" = "$work/s1.part: Teil 1 von 2, fertig (3 Starts).
$work/s2-cut.journal: Teil 2 von 2, Fortsetzungsdatei: 2 von 3 Starts fertig.
Zusammen: 5 von 6 Starts fertig, 1 von 2 Teilen vollständig."
bad "status of parts of two sweeps" "gehört zu einem anderen Sweep" --merge --status "$work/s1.part" "$work/other.part"

# Where a journal may be: not through a link onto the output, which would
# replace it, nor through a link someone planted in a shared folder.
ln -s "$work/out.csv" "$work/link-to-output"
bad "a journal that is the output by a link" \
    "Die Fortsetzungsdatei '$work/link-to-output' ist dieselbe Datei wie die Ausgabedatei '$work/out.csv' (--output)" \
    "${sweep[@]}" --resume "$work/link-to-output" --output "$work/out.csv"
check "a journal that is the output by a link: nothing written" test ! -e "$work/out.csv"
links="$work/links"
mkdir -p "$links/shared" && chmod 1777 "$links/shared"
printf 'geheim\n' >"$links/victim"
if [ "$(id -u)" -eq 0 ] && ln -s ../victim "$links/shared/planted" && chown -h nobody "$links/shared/planted" 2>/dev/null; then
    bad "a journal through a planted link" "Fortsetzungsdatei '$links/shared/planted' kann nicht geöffnet werden: Der symbolische Verweis" \
        "${sweep[@]}" --resume "$links/shared/planted"
    check "a journal through a planted link: its file untouched" test "$(cat "$links/victim")" = geheim
else
    echo "skip a journal through a planted link (only root can make someone else's link)"
fi

# Names are bytes: a journal and parts whose names are not UTF-8.
"$sim" "${sweep[@]}" --resume "$work/j"$'\xff' --shard 1/1 --output "$work/p"$'\xff'".part" >/dev/null 2>&1
check "non-UTF-8 names: the journal under exactly that name" test -s "$work/j"$'\xff'
"$sim" --merge "$work/p"$'\xff'".part" --output "$work/bytes.csv" 2>/dev/null
check "non-UTF-8 names: the part merged" cmp "$work/bytes.csv" "$work/whole.csv"
bad "non-UTF-8 names: a missing part named as given" "'$work/q"$'\xff'".part' kann nicht gelesen werden: Datei oder Ordner nicht gefunden." \
    --merge "$work/q"$'\xff'".part"

# Launches through the real Jupiter are marked: 16200 m/s passes 61 928 km
# from its centre, inside its radius of 71 492 km.
"$sim" --sweep 16150:16200:25 --jupiter --max-steps 1200000 --decimal-separator . --output "$work/close.csv" 2>/dev/null
check "inside_jupiter follows the closest approach" \
    awk -F, 'NR > 1 { if (($6 < 71492000) != ($10 == 1)) bad = 1; n += $10 } END { exit bad || n != 1 }' "$work/close.csv"
check "16200 m/s with Jupiter passes inside it" grep -q '^16200,1,.*,1$' "$work/close.csv"

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
