#!/usr/bin/env bash
# Sweeps driven as a user would: each line is what a single run of that
# launch reports, the order does not follow the jobs, shards merge into the
# whole file, and an interrupted sweep leaves no file and resumes.
set -u
sim="$1"
probe="$2"  # png_probe: prints a PNG's size
. "$(dirname "$0")/check.sh"

# The sweep line a single run implies: its summary's fields in the sweep's
# columns, the years (a quotient the shell cannot form) left empty.
single_line() {  # SPEED 1|0 RUNNER-ARGS...
    local speed="$1" jupiter="$2"; shift 2
    local switch=--jupiter
    [ "$jupiter" = 0 ] && switch=--no-jupiter
    "$sim" --speed "$speed" $switch --decimal-separator . "$@" 2>&1 >/dev/null | tail -n1 |
        awk -v speed="$speed" -v j="$jupiter" '{
            for (i = 1; i <= NF; i++) { n = index($i, "="); v[substr($i, 1, n - 1)] = substr($i, n + 1) }
            t = v["autopause_time_s"] == "-1" ? "" : v["autopause_time_s"]
            inside = v["jupiter_closest_m"] != "" && v["jupiter_closest_m"] + 0 < 71492000 ? 1 : 0
            print speed "," j "," v["steps"] "," t ",," v["jupiter_closest_m"] "," v["jupiter_closest_time_s"] "," \
                  v["speed_m_s"] "," v["sun_distance_m"] "," inside }'
}
without_years() { awk -F, -v OFS=, 'NR > 1 { $5 = ""; print }' "$1"; }

header='launch_speed,jupiter,steps,autopause_time_s,autopause_years,jupiter_closest_m,jupiter_closest_time_s,end_speed_m_s,end_sun_distance_m,inside_jupiter'

# Short launches, both switches: every line is the single run's summary.
"$sim" --sweep 16100:16300.5:100.25 --both --max-steps 12000 --decimal-separator . --jobs 2 \
    --output "$work/short.csv" >"$work/out" 2>"$work/err"
check "short sweep exits 0" test $? -eq 0
check "nothing on stdout with --output" test ! -s "$work/out"
check "header" test "$(head -n1 "$work/short.csv")" = "$header"
check "two lines per speed, Jupiter first" \
    test "$(cut -d, -f1,2 "$work/short.csv" | tail -n +2 | tr '\n' ' ')" = "16100,1 16100,0 16200.25,1 16200.25,0 16300.5,1 16300.5,0 "
: >"$work/short.expected"
for speed in 16100 16200.25 16300.5; do
    for j in 1 0; do single_line "$speed" "$j" --max-steps 12000 >>"$work/short.expected"; done
done
check "lines equal the single runs' summaries" cmp -s <(without_years "$work/short.csv") "$work/short.expected"
check "no years without an auto-pause" test -z "$(cut -d, -f4,5 "$work/short.csv" | tail -n +2 | tr -d ',\n')"

# Fast launches to the auto-pause distance: the sweep stops each there, as
# a single run limited to that many steps does.
"$sim" --sweep 90000:100000:10000 --no-jupiter --decimal-separator . --output "$work/fast.csv" 2>/dev/null
check "fast sweep exits 0" test $? -eq 0
: >"$work/fast.expected"
for speed in 90000 100000; do
    steps=$(grep "^$speed,0," "$work/fast.csv" | cut -d, -f3)
    single_line "$speed" 0 --max-steps "$steps" >>"$work/fast.expected"
done
check "auto-pause lines equal single runs stopped there" cmp -s <(without_years "$work/fast.csv") "$work/fast.expected"
check "years are the auto-pause time in Julian years" \
    awk -F, 'NR > 1 { if ($4 == "" || ($5 - $4 / 31557600) ^ 2 > 1e-20) bad = 1 } END { exit bad }' "$work/fast.csv"
"$sim" --sweep 100000:100000:1 --no-jupiter --until horizon --max-steps 2000000 --decimal-separator . \
    >"$work/horizon.csv" 2>/dev/null
check "--until horizon runs on past the auto-pause" \
    test "$(sed -n 2p "$work/horizon.csv" | cut -d, -f3)" -gt "$(grep '^100000,' "$work/fast.csv" | cut -d, -f3)"
check "--until horizon still notes the auto-pause" \
    test "$(sed -n 2p "$work/horizon.csv" | cut -d, -f4)" = "$(grep '^100000,' "$work/fast.csv" | cut -d, -f4)"

# The order and the bytes do not depend on the jobs; shards merge to the whole.
sweep=(--sweep 15000:17000:250,5 --both --max-steps 60000 --decimal-separator ,)
"$sim" "${sweep[@]}" --jobs 1 --output "$work/jobs1.csv" 2>/dev/null
"$sim" "${sweep[@]}" --jobs 3 --output "$work/jobs3.csv" 2>/dev/null
check "eight speeds, both switches" test "$(wc -l <"$work/jobs1.csv")" -eq 17
check "--jobs 1 and --jobs 3 write the same file" cmp -s "$work/jobs1.csv" "$work/jobs3.csv"
check "a speed with a comma is quoted" grep -q '^"15250,5",1,' "$work/jobs1.csv"
for k in 1 2 3; do "$sim" "${sweep[@]}" --shard "$k/3" --output "$work/part$k.csv" 2>/dev/null; done
check "a shard holds every third launch" test "$(tail -n1 "$work/part2.csv")" = "#Ende launches=5"
"$sim" --merge "$work/part3.csv" "$work/part1.csv" "$work/part2.csv" --output "$work/merged.csv" 2>/dev/null
check "merge exits 0" test $? -eq 0
check "merged shards equal the unsharded file" cmp -s "$work/jobs1.csv" "$work/merged.csv"
"$sim" --merge "$work/part1.csv" "$work/part2.csv" "$work/part3.csv" --plot "$work/merged.png" >"$work/merged-stdout.csv" 2>/dev/null
check "merge to stdout" cmp -s "$work/jobs1.csv" "$work/merged-stdout.csv"
check "plot from the merge: a 1920 x 1080 PNG" test "$("$probe" "$work/merged.png")" = "1920 1080"

# Interrupted with Ctrl-C: no output file, the journal keeps what was done,
# and the same command finishes the rest.
# Each option once (a repeated one is refused): the variants below vary the
# jobs and the step limit.
sweep_to_horizon=(--sweep 16000:17000:25 --both --until horizon --decimal-separator ,)
long=("${sweep_to_horizon[@]}" --max-steps 60000 --jobs 1)
# With job control the sweep keeps SIGINT as a terminal gives it; a plain
# background job of a script starts with it ignored.
set -m
"$sim" "${long[@]}" --resume "$work/journal" --output "$work/resumed.csv" --plot "$work/resumed.png" 2>"$work/err" &
pid=$!
set +m
for _ in $(seq 600); do
    [ -f "$work/journal" ] && [ "$(wc -l <"$work/journal")" -ge 3 ] && break
    sleep 0.05
done
kill -INT "$pid"
wait "$pid"
rc=$?
check "Ctrl-C: exit 130" test $rc -eq 130
check "Ctrl-C: no output file, no picture, no temporary file" \
    test -z "$(ls "$work" | grep resumed)"
check "Ctrl-C: says so" grep -q "Abgebrochen: keine Ausgabedatei geschrieben" "$work/err"
done_before=$(($(wc -l <"$work/journal") - 1))
check "Ctrl-C: the journal keeps finished launches, not all" test "$done_before" -ge 2 -a "$done_before" -lt 82
"$sim" "${long[@]}" --resume "$work/journal" --output "$work/resumed.csv" 2>"$work/err"
check "resumed sweep exits 0" test $? -eq 0
check "resumed sweep took the journal's launches" grep -q "davon $done_before aus" "$work/err"
"$sim" "${sweep_to_horizon[@]}" --max-steps 60000 --jobs 2 --output "$work/straight.csv" 2>/dev/null
check "resumed file equals an uninterrupted sweep" cmp -s "$work/resumed.csv" "$work/straight.csv"

# Started to ignore hang-ups (nohup), a sweep goes on when its terminal closes.
nohup "$sim" --sweep 16000:16100:25 --both --max-steps 600000 --jobs 1 --output "$work/nohup.csv" \
    >/dev/null 2>&1 </dev/null &
pid=$!
sleep 0.2
kill -HUP "$pid"
wait "$pid"
check "nohup: a hang-up does not end the sweep" test $? -eq 0 -a -s "$work/nohup.csv"

# Bad input: exit 2, the message on stderr, nothing written.
bad "range without a step" "erwartet wird VON:BIS:SCHRITT" --sweep 13000:14000
bad "step of 0" "der Schritt muss größer als 0 sein" --sweep 13000:14000:0
bad "speed in the other separator" "'13000.5' ist kein gültiger Gleitkommawert" --sweep 13000.5:14000:1 --decimal-separator ,
bad "launch that cannot start" "0000 m/s mit Jupiter: Gleitkommaüberlauf" --sweep 1e400:1e400:1e400 --jupiter --decimal-separator .
bad "launch that fails in flight" "Start mit 10000000000000000000 m/s ohne Jupiter: Ungültige Gleitkommaoperation" \
    --sweep 1e19:1e19:1 --no-jupiter --until horizon --decimal-separator . --output "$work/absurd.csv"
check "launch that fails in flight: no file" test ! -e "$work/absurd.csv"
bad "no jobs" "Ungültige Zahl von Jobs '0'" --sweep 1:2:1 --jobs 0
bad "shard beyond the count" "Ungültiger Teil '4/3'" --sweep 1:2:1 --shard 4/3
bad "shard from 0" "Ungültiger Teil '0/3'" --sweep 1:2:1 --shard 0/3
bad "unknown end" "Ungültiges Ende 'pluto'" --sweep 1:2:1 --until pluto
bad "--both with --jupiter" "schließen einander aus" --sweep 1:2:1 --both --jupiter
bad "--speed with --sweep" "--speed gilt nicht mit --sweep" --sweep 1:2:1 --speed 5
bad "--jobs without --sweep" "--jobs gilt nicht ohne --sweep" --jobs 2
bad "--plot without --sweep" "--plot gilt nicht ohne --sweep" --plot "$work/x.png"
bad "--merge without files" "--merge braucht mindestens eine Datei" --merge
bad "merge of a journal" "ist eine Fortsetzungsdatei (von --resume), kein fertiger Teil" --merge "$work/journal"
bad "merge of a sweep's CSV" "ist schon eine fertige Sweep-CSV" --merge "$work/jobs1.csv"
bad "merge of a shard twice" "sind beide Teil 1 von 3" --merge "$work/part1.csv" "$work/part1.csv"
bad "journal of other settings" "gehört zu einem anderen Sweep: dort max_steps=60000, hier max_steps=5." \
    "${sweep_to_horizon[@]}" --max-steps 5 --jobs 1 --resume "$work/journal"
bad "an option given twice" "Die Option --jobs ist mehrfach angegeben" "${long[@]}" --jobs 2
bad "journal as the output" "Die Fortsetzungsdatei '$work/j2' ist dieselbe Datei wie die Ausgabedatei '$work/j2' (--output)" \
    "${long[@]}" --resume "$work/j2" --output "$work/j2"
bad "positional argument without --merge" "Unerwartetes Argument" --sweep 1:2:1 extra

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
