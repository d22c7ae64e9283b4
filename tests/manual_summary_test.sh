#!/usr/bin/env bash
# The manual page documents exactly the fields of the summary line the runner
# prints on stderr, in the program's order: the program is the one list.
#
#   manual_summary_test.sh RAUMSONDE_SIM MANUAL_PAGE
set -u
sim="$1" page="$2"
. "$(dirname "$0")/check.sh"

# A few steps, so that every field has a value; the summary is the last line.
"$sim" --max-steps 6000 >/dev/null 2>"$work/err"
check "a short run exits 0" test $? -eq 0
tail -n 1 "$work/err" | tr ' ' '\n' | sed -n 's/^\([a-z_]*\)=.*/\1/p' >"$work/printed"
check "the summary line has fields" test -s "$work/printed"

# The tags of the list in the subsection "Zusammenfassung".
sed -n '/^\.SS Zusammenfassung/,/^\.S[HS] /p' "$page" |
    awk 'tagged { print $2 } { tagged = $1 == ".TP" }' | sed 's/\\//g' >"$work/documented"
if ! diff -u "$work/printed" "$work/documented" >"$work/diff"; then
    cat "$work/diff"
fi
check "the manual page lists the summary's fields in order (- printed, + documented)" \
    cmp -s "$work/printed" "$work/documented"

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
