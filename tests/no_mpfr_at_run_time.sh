#!/usr/bin/env bash
# Fails when a program needs MPFR or GMP at run time, naming the program and
# the libraries: they are the tests' reference, not the programs'.
set -euo pipefail
[ "$#" -gt 0 ] || { echo "no program given"; exit 2; }
status=0
for program in "$@"; do
    needed=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
    found=$(grep -E '^lib(mpfr|gmp)\.' <<<"$needed" || true)
    if [ -n "$found" ]; then
        echo "$program needs: $found"
        status=1
    fi
done
exit $status
