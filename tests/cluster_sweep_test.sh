#!/usr/bin/env bash
# Sweeps on a real batch system and over ssh, run with the very lines the
# README gives (taken from it here, so the two cannot drift apart):
#   slurm  a one-node Slurm with MUNGE on 127.0.0.1, started here with a
#          configuration of its own; the README's job array, cut by its
#          one-minute time limit, requeued, resumed, merged.
#   ssh    an OpenSSH server on 127.0.0.1 with two "hosts" that each log in
#          to a home folder of their own; the README's GNU parallel lines.
# Minutes of work and root, so only on request: RAUMSONDE_CLUSTER_TESTS=1
# (packages: RAUMSONDE_CLUSTER_TESTS=1 tools/setup.sh). Without it the test
# says so and ends as skipped (exit 77).
# Usage: cluster_sweep_test.sh RAUMSONDE-SIM slurm|ssh
set -u
sim=$(realpath "$1")
part="$2"
readme="$(dirname "$0")/../README.md"

if [ "${RAUMSONDE_CLUSTER_TESTS:-0}" != 1 ]; then
    echo "skipped: set RAUMSONDE_CLUSTER_TESTS=1 to run the $part test (root, minutes)"
    exit 77
fi
case "$part" in
    slurm) needed=(munged mungekey slurmctld slurmd sbatch scontrol squeue scancel sinfo runuser ss) ;;
    ssh) needed=(sshd ssh ssh-keygen parallel rsync ss) ;;
    *) echo "unknown part '$part'"; exit 2 ;;
esac
for command in "${needed[@]}"; do
    if ! PATH="$PATH:/usr/sbin:/sbin" command -v "$command" >/dev/null; then
        echo "FAIL $command is missing: RAUMSONDE_CLUSTER_TESTS=1 tools/setup.sh installs it"
        exit 1
    fi
done
if [ "$(id -u)" -ne 0 ]; then
    echo "FAIL the $part test starts its daemons as root"
    exit 1
fi
export PATH="$PATH:/usr/sbin:/sbin"

. "$(dirname "$0")/check.sh"
# Daemons and jobs are stopped by their ids on any way out.
pids=()
jobs_started=()
stop_all() {
    if [ ${#jobs_started[@]} -gt 0 ]; then
        scancel "${jobs_started[@]}" 2>/dev/null
        for _ in $(seq 60); do
            [ -z "$(squeue -h -j "$(IFS=,; echo "${jobs_started[*]}")" 2>/dev/null)" ] && break
            sleep 1
        done
    fi
    # Only those still running as this shell's children: an id that ended
    # may have gone to another process since.
    ours() { [[ " $(jobs -pr | tr '\n' ' ') " == *" $1 "* ]]; }
    local pid
    for pid in "${pids[@]}"; do ours "$pid" && kill "$pid"; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 100); do ours "$pid" || break; sleep 0.1; done
        ours "$pid" && kill -KILL "$pid"
    done
    rm -rf "$work"
}
trap stop_all EXIT
# Daemons need to reach files in it as other users do.
chmod 755 "$work"

# free_port VARIABLE: sets VARIABLE to a TCP port free on 127.0.0.1 and
# not given before.
taken_ports=" "
free_port() {
    local candidate
    while :; do
        candidate=$((20000 + RANDOM % 40000))
        [[ "$taken_ports" == *" $candidate "* ]] && continue
        ss -Htln "sport = :$candidate" | grep -q . && continue
        taken_ports+="$candidate "
        printf -v "$1" '%s' "$candidate"
        return
    done
}
# wait_for DESCRIPTION COMMAND...: polls until COMMAND succeeds (a minute at most).
wait_for() {
    local what="$1"; shift
    for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
    echo "FAIL $what"
    exit 1
}

# The indented block that follows the README's line containing MARKER,
# without its indentation.
readme_block() {
    awk -v marker="$1" '
        index($0, marker) { found = 1; next }
        found && /^    / { printf "%s", blank; blank = ""; print substr($0, 5); inside = 1; next }
        found && inside && /^$/ { blank = blank "\n"; next }
        found && inside { exit }' "$readme"
}
# replace TEXT OLD NEW: TEXT with OLD replaced, and a failure when OLD is not in it.
replace() {
    if [[ "$1" != *"$2"* ]]; then
        echo "FAIL the README's line no longer holds '$2'" >&2
        exit 1
    fi
    printf '%s\n' "${1//"$2"/"$3"}"
}

slurm_test() {
    # munge: its key, socket and files in the work folder.
    mungekey --create --keyfile="$work/munge.key"
    munged -F --key-file="$work/munge.key" --socket="$work/munge.sock" --pid-file="$work/munged.pid" \
        --seed-file="$work/munged.seed" --log-file="$work/munged.log" >"$work/munged.out" 2>&1 &
    pids+=($!)
    wait_for "munged starts" test -S "$work/munge.sock"

    mkdir "$work/state" "$work/spool" "$work/sweep"
    # One node with the machine's processors; accounting off, so the jobs'
    # restarts are read from scontrol, which keeps finished jobs for an
    # hour (MinJobAge), not five minutes. A requeued job waits cred_expire
    # seconds (120 by default) and is then started by the main scheduling
    # loop (every 60 s by default): both short here.
    export SLURM_CONF="$work/slurm.conf"
    local ctld_port slurmd_port
    free_port ctld_port
    free_port slurmd_port
    cat >"$SLURM_CONF" <<EOF
ClusterName=raumsonde-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge.sock,cred_expire=5
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
MailProg=/bin/true
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SwitchType=switch/none
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/builtin
SchedulerParameters=sched_interval=2
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
JobRequeue=0
MinJobAge=3600
ReturnToService=2
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$(nproc --all) State=UNKNOWN
PartitionName=sweep Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
    slurmctld -D -i >"$work/slurmctld.out" 2>&1 &
    pids+=($!)
    slurmd -D -N localhost >"$work/slurmd.out" 2>&1 &
    pids+=($!)
    node_idle() { [ "$(sinfo -h -n localhost -o %t 2>/dev/null)" = idle ]; }
    wait_for "the Slurm node comes up" node_idle

    # Two shards of 20 launches of 40 million steps, some 55 s of one
    # processor each. With --time=1 and --signal=B:USR1@25, Slurm's checks
    # every 30 s send the signal 5 to 35 s after a start: no shard fits in
    # one allotment, and each allotment finishes a few launches.
    local sweep=(--sweep 16000:16095:5 --both --until horizon --max-steps 40000000 --decimal-separator .)
    local script
    script=$(readme_block "As a Slurm job array") || exit 1
    script=$(replace "$script" "--sweep 13000:17000:25 --both" "${sweep[*]}") || exit 1
    script=$(replace "$script" '/16"' '/2"') || exit 1
    printf '%s\n' "$script" >"$work/sweep/sweep.sbatch"
    echo "--- the README's batch script, for two shards"
    cat "$work/sweep/sweep.sbatch"

    # The command line overrides the script's #SBATCH lines; --requeue,
    # --open-mode and the script itself are the README's. Submitted by an
    # ordinary user (nobody), who may requeue their own jobs, with the
    # runner on PATH as when installed.
    mkdir "$work/bin"
    cp "$sim" "$work/bin/raumsonde-sim"
    chown nobody "$work/sweep"
    local job
    job=$(cd "$work/sweep" && runuser -u nobody -- env PATH="$work/bin:$PATH" SLURM_CONF="$SLURM_CONF" \
        sbatch --parsable --hold --array=1-2 --cpus-per-task=1 --time=1 --signal=B:USR1@25 sweep.sbatch)
    check "sbatch takes the README's script" test -n "$job"
    [ -n "$job" ] || return
    jobs_started+=("$job")
    # Meanwhile, on the other processor: the same shards uninterrupted, and
    # the whole sweep at once.
    (
        for k in 1 2; do "$sim" "${sweep[@]}" --jobs 1 --shard "$k/2" --output "$work/straight$k.csv"; done
        "$sim" "${sweep[@]}" --jobs 1 --output "$work/whole.csv"
    ) 2>/dev/null &
    local straight=$!
    pids+=("$straight")
    # Task 1 to its end, then task 2, which carries the array's own id: were
    # it to requeue by that id, the finished task 1 would run again.
    gone() { [ -z "$(squeue -h -j "$1" 2>/dev/null)" ]; }
    local k
    for k in 1 2; do
        scontrol release "${job}_$k"
        for _ in $(seq 1800); do gone "${job}_$k" && break; sleep 1; done
    done
    check "task 2 carries the array's id" grep -q "JobId=$job " <<<"$(scontrol -o show job "${job}_2")"
    for _ in $(seq 300); do gone "$job" && break; sleep 1; done

    local info restarts log requeues
    for k in 1 2; do
        info=$(scontrol -o show job "${job}_$k")
        log="$work/sweep/slurm-${job}_$k.out"
        echo "--- task $k: $(grep -oE '(^| )(JobId|JobState|Restarts|RunTime|TimeLimit)=[^ ]*' <<<"$info" | tr '\n' ' ')"
        cat "$log"
        restarts=$(grep -oE 'Restarts=[0-9]+' <<<"$info" | cut -d= -f2)
        requeues=$(grep -c "DUE TO JOB REQUEUE" "$log")
        check "task $k completed" grep -q "JobState=COMPLETED" <<<"$info"
        check "task $k was cut before its time limit and requeued" test "${restarts:-0}" -ge 1
        # A task requeued by another (a whole-array requeue) restarts
        # without a requeue of its own in its log; --open-mode=append
        # keeps every allotment's lines.
        check "task $k: every restart follows its own requeue" test "${restarts:-0}" -eq "$requeues"
        check "task $k never ran into its time limit" test "$(grep -c "DUE TO TIME LIMIT" "$log")" -eq 0
        # Stopped by the requeue's SIGTERM, the runner says what its journal
        # holds. One left behind by a script that did not wait for it runs
        # on outside the job and says nothing of the kind.
        check "task $k: the runner stopped on its own after each requeue" \
            test "$(grep -c "^Abgebrochen: keine Ausgabedatei geschrieben" "$log")" -eq "$requeues"
    done

    wait "$straight"
    for k in 1 2; do
        check "requeued shard $k equals the uninterrupted one" cmp "$work/sweep/part$k.csv" "$work/straight$k.csv"
    done
    "$sim" --merge "$work/sweep/part1.csv" "$work/sweep/part2.csv" --output "$work/merged.csv" 2>/dev/null
    check "merged shards equal the sweep run at once" cmp "$work/merged.csv" "$work/whole.csv"
}

ssh_test() {
    # Two "hosts" on one server: each key logs in to a home folder of its
    # own (host1, host2: no folder shared with this side) or to this side's
    # home (shared). The runner is on the hosts' PATH, as when installed.
    local key home
    for key in host host1 host2 shared; do ssh-keygen -q -t ed25519 -N '' -C "$key" -f "$work/$key.key"; done
    mkdir "$work/host1" "$work/host2" "$work/home"
    : >"$work/authorized_keys"
    for key in host1 host2 shared; do
        home="$work/$key"
        [ "$key" = shared ] && home="$work/home"
        printf 'command="HOME=%s; cd; exec /bin/bash -c \\"$SSH_ORIGINAL_COMMAND\\"" %s\n' \
            "$home" "$(cat "$work/$key.key.pub")" >>"$work/authorized_keys"
    done
    local port
    free_port port
    cat >"$work/sshd_config" <<EOF
ListenAddress 127.0.0.1:$port
HostKey $work/host.key
PidFile none
AuthorizedKeysFile $work/authorized_keys
StrictModes no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
SetEnv PATH=$(dirname "$sim"):/usr/bin:/bin
EOF
    echo "raumsonde-test $(cat "$work/host.key.pub")" >"$work/known_hosts"
    local setting
    for setting in apart shared; do
        {
            echo "Host host1 host2"
            echo "    HostName 127.0.0.1"
            echo "    Port $port"
            echo "    HostKeyAlias raumsonde-test"
            echo "    UserKnownHostsFile $work/known_hosts"
            echo "    StrictHostKeyChecking yes"
            echo "    BatchMode yes"
            if [ "$setting" = shared ]; then
                echo "    IdentityFile $work/shared.key"
            else
                printf 'Host host1\n    IdentityFile %s\nHost host2\n    IdentityFile %s\n' "$work/host1.key" "$work/host2.key"
            fi
        } >"$work/ssh_config_$setting"
    done
    # sshd's folder for its unprivileged part, which its service makes at boot.
    mkdir -p /run/sshd
    /usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
    pids+=($!)
    wait_for "sshd starts" grep -q "Server listening" "$work/sshd.log"
    # used KEY: sshd has let KEY in (its log lines end in CR LF).
    used() { grep -qF "ssh2: ED25519 $(ssh-keygen -lf "$work/$1.key.pub" | cut -d' ' -f2)" "$work/sshd.log"; }

    local big="--sweep 13000:17000:25 --both" small=(--sweep 16000:16075:5 --both --max-steps 200000)
    "$sim" "${small[@]}" --jobs 2 --output "$work/whole.csv" 2>/dev/null
    export HOME="$work/home"
    # run_block NAME MARKER: the README's lines after MARKER, for the small
    # sweep, in a new folder NAME of this side's home.
    run_block() {
        local lines line
        lines=$(readme_block "$2" | sed -e ':a' -e '/\\$/{N;s/\\\n//;ba' -e '}')
        check "$1: the README has the lines" test -n "$lines"
        mkdir "$HOME/$1"
        echo "--- $1: the README's lines, for a small sweep"
        check "$1: the lines hold the README's sweep" grep -qF -- "$big" <<<"$lines"
        while IFS= read -r line; do
            line=${line//"$big"/"${small[*]}"}
            echo "$line"
            (cd "$HOME/$1" && PATH="$(dirname "$sim"):$PATH" && eval "$line") >>"$work/$1.out" 2>&1
            check "$1: the line exits 0" test $? -eq 0
        done <<<"$lines"
    }

    run_block local "with GNU parallel:"
    check "local: merged shards equal the sweep run at once" cmp "$HOME/local/sweep.csv" "$work/whole.csv"

    PARALLEL_SSH="ssh -F $work/ssh_config_shared" run_block shared "resumes from its journal when the line is run again:"
    check "shared folder: the jobs ran over ssh" used shared
    check "shared folder: eight part files and journals" \
        test "$(ls "$HOME/shared" | grep -cE '^part[1-8][.](csv|journal)$')" -eq 16
    "$sim" --merge "$HOME"/shared/part*.csv --output "$work/shared.csv" 2>/dev/null
    check "shared folder: merged shards equal the sweep run at once" cmp "$work/shared.csv" "$work/whole.csv"

    PARALLEL_SSH="ssh -F $work/ssh_config_apart" run_block apart "again from the beginning:"
    check "no shared folder: jobs ran on host1" used host1
    check "no shared folder: jobs ran on host2" used host2
    check "no shared folder: the part files came back" \
        test "$(ls "$HOME/apart" | grep -cE '^part[1-8][.]csv$')" -eq 8
    check "no shared folder: nothing left on the hosts" test -z "$(find "$work/host1" "$work/host2" -mindepth 1)"
    "$sim" --merge "$HOME"/apart/part*.csv --output "$work/apart.csv" 2>/dev/null
    check "no shared folder: merged shards equal the sweep run at once" cmp "$work/apart.csv" "$work/whole.csv"
}

"${part}_test"
if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
