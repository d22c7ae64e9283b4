# Shared by the command-line tests: a temporary work folder and a check that
# counts failures. Source it after setting `set -u`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check DESCRIPTION CONDITION...
    local what="$1"; shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
# Bad input to the runner "$sim": exit 2, the expected German message on
# stderr, nothing on stdout.
bad() {  # bad DESCRIPTION EXPECTED-STDERR ARGS...
    local what="$1" expected="$2"; shift 2
    "$sim" "$@" >"$work/out" 2>"$work/err"
    local rc=$?
    check "$what: exit 2" test $rc -eq 2
    check "$what: nothing on stdout" test ! -s "$work/out"
    check "$what: message" grep -qF -- "$expected" "$work/err"
}
