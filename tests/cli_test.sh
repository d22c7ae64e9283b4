#!/usr/bin/env bash
# The command-line contract of raumsonde-sim: exit codes, streams, files.
set -u
sim="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check DESCRIPTION CONDITION...
    local what="$1"; shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

# A short run to a file: header plus two samples, nothing on stdout, summary on stderr.
"$sim" --max-steps 12000 --decimal-separator , --output "$work/run.csv" >"$work/out" 2>"$work/err"
check "short run exits 0" test $? -eq 0
check "nothing on stdout with --output" test ! -s "$work/out"
check "header line" test "$(head -n1 "$work/run.csv")" = "step,time_s,probe_x_m,probe_y_m,speed_m_s,sun_distance_m,earth_x_m,earth_y_m,jupiter_x_m,jupiter_y_m,orbit_x_px,orbit_y_px,velocity_x_px,velocity_y_px,speed,day,month,year,years,distance_au"
check "one line per sample" test "$(wc -l <"$work/run.csv")" -eq 3
check "first sample" test "$(sed -n 2p "$work/run.csv")" = '6000,5999,149499461533.847526237,5487263747.66827658936,42643.1912668045923525,149600130555.915059477,149502525197.68976,5399533268.1757784,-86447852947.394073,795677634674.23523,976,249,93,41,42643,19,1,2006,"0,00","1,00"'
check "summary on stderr" grep -qx 'steps=12000 time_s=12000 autopause_step=-1 autopause_time_s=-1' "$work/err"
check "no progress bar when stderr is not a terminal" test "$(wc -l <"$work/err")" -eq 1
check "no temporary file left" test "$(ls "$work" | grep -c run.csv)" -eq 1

# The same run on stdout, presets and a German locale's separator.
"$sim" --max-steps 6000 --preset 5 >"$work/p5" 2>/dev/null
check "preset 5 on stdout" grep -q '^6000,5999,' "$work/p5"
LC_ALL=de_DE.UTF-8 "$sim" --max-steps 6000 --speed '16260,0' --jupiter >"$work/de" 2>/dev/null
check "German locale: ',' by default, quoted texts" grep -q ',"0,00","1,00"$' "$work/de"
LC_ALL=C "$sim" --max-steps 6000 --speed '16260.0' --decimal-separator . >"$work/c" 2>/dev/null
check "'.' separator reads 16260.0" grep -q ',0.00,1.00$' "$work/c"

# Bad input: exit 2, the message on stderr, nothing on stdout, no file.
bad() {  # bad DESCRIPTION EXPECTED-STDERR ARGS...
    local what="$1" expected="$2"; shift 2
    "$sim" "$@" >"$work/out" 2>"$work/err"
    local rc=$?
    check "$what: exit 2" test $rc -eq 2
    check "$what: nothing on stdout" test ! -s "$work/out"
    check "$what: message" grep -qF -- "$expected" "$work/err"
}
bad "speed not a number" "'16260.5' ist kein gültiger Gleitkommawert" --speed 16260.5 --decimal-separator ,
bad "empty speed" "'' ist kein gültiger Gleitkommawert" --speed ""
bad "overflowing speed" "Gleitkommaüberlauf" --speed 1e400 --decimal-separator .
bad "speed beyond the chart's range" "Ungültige Gleitkommaoperation" --speed 1e21 --decimal-separator .
bad "preset out of range" "Ungültiges Startszenario '6'" --preset 6
bad "unknown option" "Unbekannte Option: bogus" --bogus
bad "bad separator" "Ungültiges Dezimaltrennzeichen" --decimal-separator x
bad "negative step limit" "Ungültige Schrittzahl" --max-steps -5
bad "both Jupiter switches" "schließen einander aus" --jupiter --no-jupiter
bad "output into a missing folder" "kann nicht geschrieben werden" --max-steps 10 --output "$work/missing/x.csv"
check "no file in a missing folder" test ! -e "$work/missing"

# A run that fails at its first sample leaves no output file behind.
"$sim" --speed 1e19 --decimal-separator . --output "$work/absurd.csv" >/dev/null 2>"$work/err"
check "absurd launch: exit 2" test $? -eq 2
check "absurd launch: message" grep -qF "Ungültige Gleitkommaoperation" "$work/err"
check "absurd launch: no file" test -z "$(ls "$work" | grep absurd)"

"$sim" --help >"$work/help" 2>&1
check "--help exits 0" test $? -eq 0
check "--help lists the options" grep -q -- '--max-steps' "$work/help"

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
