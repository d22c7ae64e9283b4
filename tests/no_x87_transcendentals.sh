#!/usr/bin/env bash
# Fails when a program holds an x87 sine, cosine, tangent or arctangent
# instruction, naming the program and the instructions found.
set -euo pipefail
status=0
for program in "$@"; do
    found=$(objdump -d --no-show-raw-insn "$program" | grep -E $'\t''(fsin|fcos|fsincos|fptan|fpatan)\b' || true)
    if [ -n "$found" ]; then
        echo "$program:"
        echo "$found" | head -5
        status=1
    fi
done
[ "$#" -gt 0 ] || { echo "no program given"; exit 2; }
exit $status
