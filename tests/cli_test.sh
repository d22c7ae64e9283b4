#!/usr/bin/env bash
# The command-line contract of raumsonde-sim: exit codes, streams, files.
set -u
sim="$1"
probe="$2"  # png_probe: prints a PNG's size and the colours of pixels asked for
. "$(dirname "$0")/check.sh"

# A short run to a file: header plus two samples, nothing on stdout, summary on stderr.
"$sim" --max-steps 12000 --decimal-separator , --output "$work/run.csv" >"$work/out" 2>"$work/err"
check "short run exits 0" test $? -eq 0
check "nothing on stdout with --output" test ! -s "$work/out"
check "header line" test "$(head -n1 "$work/run.csv")" = "step,time_s,probe_x_m,probe_y_m,speed_m_s,sun_distance_m,earth_x_m,earth_y_m,jupiter_x_m,jupiter_y_m,orbit_x_px,orbit_y_px,velocity_x_px,velocity_y_px,speed,day,month,year,years,distance_au"
check "one line per sample" test "$(wc -l <"$work/run.csv")" -eq 3
check "first sample" test "$(sed -n 2p "$work/run.csv")" = '6000,5999,149499461533.847526237,5487263747.66827658936,42643.1912668045923525,149600130555.915059477,149502525197.68976,5399533268.1757784,-86447852947.394073,795677634674.23523,976,249,93,41,42643,19,1,2006,"0,00","1,00"'
check "summary on stderr" grep -qx 'steps=12000 time_s=12000 autopause_step=-1 autopause_time_s=-1 jupiter_closest_m=824432102479.154760659 jupiter_closest_time_s=11999 speed_m_s=42477.4744630735984359 sun_distance_m=149600482757.704660222' "$work/err"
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

# Pictures: both charts as 1000 × 500 PNGs as the run leaves them, drawn
# offscreen without being told and without a display.
env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$sim" --max-steps 12000 --decimal-separator , --orbit-png "$work/orbit.png" \
    --velocity-png "$work/velocity.png" --output "$work/pictures.csv" >"$work/out" 2>"$work/err"
check "pictures: exit 0" test $? -eq 0
check "pictures: the CSV as without them" cmp -s "$work/run.csv" "$work/pictures.csv"
check "pictures: PNG signature" test "$(head -c 8 "$work/orbit.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a
# The first sample maps to orbit pixel (976, 249); the curve starts at (93, 7)
# and runs down column 93 to the first sample's (93, 41).
check "pictures: trail pixel" test "$("$probe" "$work/orbit.png" 976 249)" = "$(printf '1000 500\n0 0 0')"
check "pictures: curve" test "$("$probe" "$work/velocity.png" 93 7 93 30)" = "$(printf '1000 500\n0 0 0\n0 0 0')"
# Whatever platform the user's settings name, a picture run draws offscreen
# and gives the same picture; none of them may abort it.
for platform in xcb wayland bogus minimal; do
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM="$platform" QT_QPA_PLATFORMTHEME=gtk3 "$sim" --max-steps 12000 \
        --decimal-separator , --orbit-png "$work/orbit-$platform.png" >/dev/null 2>"$work/err"
    check "pictures with QT_QPA_PLATFORM=$platform: exit 0" test $? -eq 0
    check "pictures with QT_QPA_PLATFORM=$platform: the same picture" cmp -s "$work/orbit.png" "$work/orbit-$platform.png"
done
"$sim" --max-steps 0 --orbit-png "$work/orbit0.png" --velocity-png "$work/velocity0.png" >/dev/null 2>&1
check "pictures without samples: background there" \
    test "$("$probe" "$work/orbit0.png" 976 249)$("$probe" "$work/velocity0.png" 93 7)" = "$(printf '1000 500\n255 255 255')$(printf '1000 500\n255 255 255')"

# A picture that cannot be written: exit 2, and no file at all, not even the CSV.
bad "picture into a missing folder" "Bilddatei '$work/missing/o.png' kann nicht geschrieben werden" \
    --max-steps 10 --output "$work/with-bad-picture.csv" --orbit-png "$work/missing/o.png"
check "picture into a missing folder: no CSV" test ! -e "$work/with-bad-picture.csv"
if [ -w /dev/full ]; then
    bad "picture onto a full device" "Bilddatei '/dev/full' kann nicht geschrieben werden" \
        --max-steps 10 --output "$work/full.csv" --velocity-png /dev/full
    check "picture onto a full device: no CSV" test ! -e "$work/full.csv"
fi
"$sim" --speed 1e19 --decimal-separator . --orbit-png "$work/absurd-o.png" --velocity-png "$work/absurd-v.png" \
    >/dev/null 2>&1
check "absurd launch with pictures: exit 2" test $? -eq 2
check "absurd launch with pictures: no file" test -z "$(ls "$work" | grep absurd)"

# A pipe is written into, never replaced by a file of the same name.
mkfifo "$work/pipe"
timeout 60 cat "$work/pipe" >"$work/from-pipe" &
"$sim" --max-steps 6000 --output "$work/pipe" --orbit-png "$work/pipe-o.png" 2>/dev/null
check "output into a pipe: exit 0" test $? -eq 0
wait
check "output into a pipe: still a pipe" test -p "$work/pipe"
check "output into a pipe: the CSV came through" grep -q '^6000,5999,' "$work/from-pipe"

"$sim" --help >"$work/help" 2>&1
check "--help exits 0" test $? -eq 0
check "--help lists the options" grep -q -- '--max-steps' "$work/help"
check "--help lists the pictures" grep -q -- '--velocity-png' "$work/help"
check "--help offers no Qt options the runner does not take" test -z "$(grep -- '--help-all' "$work/help")"
if [ -w /dev/full ]; then
    for option in --help --version; do
        "$sim" "$option" >/dev/full 2>"$work/err"
        check "$option onto a full device: exit 2" test $? -eq 2
        check "$option onto a full device: message" test "$(cat "$work/err")" = \
            "Die Standardausgabe kann nicht geschrieben werden: Auf dem Gerät ist kein Speicherplatz mehr verfügbar."
    done
fi

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
