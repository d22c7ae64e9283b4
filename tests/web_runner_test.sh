#!/usr/bin/env bash
# raumsonde-sim for node (WebAssembly) against the desktop runner, case by
# case: the same exit code, the same bytes on stdout and stderr (CSV,
# summary, messages) and the same bytes in the file --output names.
#
#   web_runner_test.sh quick|full NATIVE_RUNNER WEB_RUNNER.mjs
#
# quick: the five presets, an early auto-pause, a launch without Jupiter
# (3,000,000 steps each), the CSV on stdout, a run on one processor, the
# separator from the locale, the command lines both refuse, and what each
# leaves in the file system (replaced files, links, devices, refused and
# interrupted runs). full: preset 1 for the whole 100 years.
# Cases run side by side, as many as there are processors.
set -uo pipefail
[ "$#" -eq 3 ] || { echo "usage: $0 quick|full NATIVE_RUNNER WEB_RUNNER.mjs" >&2; exit 2; }
mode=$1 native=$(realpath "$2") web=$3
if [ ! -f "$web" ]; then
    echo "SKIP: $web is missing (tools/web.sh builds it)"
    exit 77
fi
web=$(realpath "$web")
command -v node >/dev/null || { echo "node is missing (tools/setup.sh installs it)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name|environment|arguments. The arguments are split at spaces; "flug.csv"
# is written by each runner into a folder of its own. The environment goes
# before the runner as env takes it, so it may end in a command (taskset:
# one processor, where the runners compute the planets on their own thread).
steps=3000000
cases=()
if [ "$mode" = full ]; then
    cases+=("full-preset-1||--preset 1 --decimal-separator , --output flug.csv")
else
    for preset in 1 2 3 4 5; do
        separator=$([ $((preset % 2)) = 1 ] && echo , || echo .)
        cases+=("preset-$preset||--preset $preset --max-steps $steps --decimal-separator $separator --output flug.csv")
    done
    cases+=(
        "autopause-1e4||--speed 1e4 --max-steps $steps --decimal-separator . --output flug.csv"
        "no-jupiter||--preset 1 --no-jupiter --max-steps $steps --decimal-separator , --output flug.csv"
        "stdout||--preset 4 --max-steps 60000 --decimal-separator ,"
        "one-processor|taskset -c 0|--preset 2 --max-steps 600000 --decimal-separator . --output flug.csv"
        "locale-de|LANG=de_DE.UTF-8|--max-steps 12000"
        "locale-c|LC_ALL=C|--speed 16132 --max-steps 12000"
        "bad-speed||--speed 16x260 --output flug.csv"
        "empty-speed||--speed= --output flug.csv"
        "bad-preset||--preset 6"
        "bad-separator||--decimal-separator ;"
        "bad-steps||--max-steps -1"
        "both-jupiters||--jupiter --no-jupiter"
        "given-twice||--output a.csv --output b.csv"
        "unknown-option||--preset 1 --fast"
        "missing-value||--max-steps"
        "unexpected-value||--jupiter=1"
        "unexpected-argument||--preset 1 flug.csv"
        "missing-folder||--max-steps 10 --output /nonexistent/flug.csv"
        "folder-as-output||--max-steps 10 --output ."
        "steps-zero||--max-steps 0 --decimal-separator ."
    )
fi

run_case() {
    local name=$1 environment=$2 arguments=$3 side
    for side in native web; do
        local dir="$work/$name/$side"
        mkdir -p "$dir"
        local program=("$native")
        [ "$side" = web ] && program=(node "$web")
        # shellcheck disable=SC2086  # the arguments are split on purpose
        (cd "$dir" && env $environment "${program[@]}" $arguments >stdout 2>stderr; echo $? >status)
    done
    local a="$work/$name/native" b="$work/$name/web" what
    for what in status stdout stderr flug.csv; do
        if [ -e "$a/$what" ] || [ -e "$b/$what" ]; then
            if ! cmp -s "$a/$what" "$b/$what"; then
                echo "FAIL $name: $what differs"
                diff <(head -c 2000 "$a/$what") <(head -c 2000 "$b/$what") | head -5
                return 1
            fi
        fi
    done
    local bytes=0
    [ -e "$a/flug.csv" ] && bytes=$(stat -c %s "$a/flug.csv")
    [ "$bytes" = 0 ] && bytes=$(stat -c %s "$a/stdout")
    echo "ok   $name: exit $(cat "$a/status"), csv $bytes bytes, stderr $(stat -c %s "$a/stderr") bytes"
}
export -f run_case
export native web work

# How a runner leaves the files, as a report that must read the same for
# both and say what the desktop runner promises: a replaced file keeps its
# mode, a link at the target stays and its file is replaced, a device is
# written in place, a refused run and an interrupted one leave nothing.
files_report() {
    local dir="$work/files/$1" run
    shift
    run=("$@")
    mkdir -p "$dir" && cd "$dir" || return 1
    printf 'old\n' >kept.csv && chmod 640 kept.csv
    "${run[@]}" --max-steps 6000 --output kept.csv 2>/dev/null
    echo "replaced: exit $?, mode $(stat -c %a kept.csv), $(wc -l <kept.csv) lines"
    printf 'old\n' >target.csv && ln -s target.csv link.csv
    "${run[@]}" --max-steps 6000 --output link.csv 2>/dev/null
    echo "through a link: exit $?, link $(readlink link.csv), target $(wc -l <target.csv) lines"
    "${run[@]}" --max-steps 6000 --output /dev/null 2>/dev/null
    echo "device: exit $?, $(stat -c %F /dev/null)"
    "${run[@]}" --speed 16x260 --output refused.csv 2>/dev/null
    echo "refused: exit $?"
    # A whole run stopped once it is under way: whenever the signal comes
    # before the end, nothing may be left and the exit says so. (SIGTERM:
    # a background job of a script starts with SIGINT ignored.)
    "${run[@]}" --output interrupted.csv 2>/dev/null &
    local pid=$!
    sleep 1
    kill -TERM "$pid"
    wait "$pid"
    echo "interrupted: exit $?"
    echo "left: $(ls | tr '\n' ' ')"
}
export -f files_report

printf '%s\n' "${cases[@]}" |
    xargs -d '\n' -P "$(nproc)" -I{} bash -c 'IFS="|" read -r n e a <<<"$1"; run_case "$n" "$e" "$a"' _ {} \
    >"$work/results"
status=$?
expected=${#cases[@]}
if [ "$mode" = quick ]; then
    expected=$((expected + 1))
    files_report native "$native" >"$work/files.native" &
    files_report web node "$web" >"$work/files.web"
    wait
    promised="replaced: exit 0, mode 640, 2 lines
through a link: exit 0, link target.csv, target 2 lines
device: exit 0, character special file
refused: exit 2
interrupted: exit 143
left: kept.csv link.csv target.csv "
    if cmp -s "$work/files.native" "$work/files.web" && [ "$(cat "$work/files.web")" = "$promised" ]; then
        echo "ok   files: replaced, through a link, a device, refused, interrupted" >>"$work/results"
    else
        echo "FAIL files: native, web, promised:" >>"$work/results"
        cat "$work/files.native" "$work/files.web" <(echo "$promised") | sed 's/^/FAIL   /' >>"$work/results"
    fi
fi
sort "$work/results"
passed=$(grep -c '^ok' "$work/results")
failed=$(grep -c '^FAIL' "$work/results")
echo "web runner ($mode): $passed passed, $failed failed"
[ "$status" = 0 ] && [ "$failed" = 0 ] && [ "$passed" = "$expected" ]
