#!/bin/sh
# $1: the window program. Each case: the arguments, the expected exit code,
# and a text expected on stdout (code 0) or stderr (otherwise).
program=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failed=0
check() {
    expected_code=$1 expected_text=$2
    shift 2
    "$program" "$@" >"$out" 2>"$err"
    code=$?
    stream=$out
    [ "$expected_code" -eq 0 ] || stream=$err
    if [ "$code" -ne "$expected_code" ] || ! grep -qF -- "$expected_text" "$stream"; then
        echo "FAIL: $* -> exit $code (expected $expected_code and \"$expected_text\")"
        cat "$out" "$err"
        failed=1
    fi
}
check 0 "--zoom <F>" --help
check 0 "RAUMSONDE_ZOOM" --help
check 0 "raumsonde " --version
check 2 "Ungültiger Zoomfaktor '9' (--zoom): erlaubt sind Zahlen von 1 bis 4" --zoom 9
check 2 "Ungültiger Zoomfaktor 'zwei' (--zoom)" --zoom=zwei
check 2 "Unbekannte Option: gross" --gross
# A bad RAUMSONDE_ZOOM is left aside with a note (the window would open); a
# bad --zoom stays an error whatever the environment says.
export RAUMSONDE_ZOOM=5
check 0 "raumsonde " --version
check 2 "Ungültiger Zoomfaktor '2x' (--zoom)" --zoom 2x
export RAUMSONDE_ZOOM=
# German words from Qt itself in the help.
check 0 "Optionen:" --help
exit $failed
