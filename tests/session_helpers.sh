# Sourced by the session scripts of the tests (x_session.sh, atspi_session.sh): failing with the
# logs of what the script started, and polling until something is ready. The sourcing script
# sets `dir` to its temporary folder, where each process it starts writes NAME.log.

# fail MESSAGE: prints MESSAGE, named after the script, and every log in $dir; exits 1.
fail() {
    echo "$(basename "$0"): $1" >&2
    cat "$dir"/*.log >&2 2>/dev/null || true
    exit 1
}

# wait_for PID WHAT COMMAND...: polls COMMAND every 0.1 s for up to 10 s, and fails with WHAT if
# the process PID ends first or COMMAND never succeeds.
wait_for() {
    local pid=$1 what=$2
    shift 2
    for _ in $(seq 100); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || fail "$what: the process ended"
        sleep 0.1
    done
    "$@" || fail "$what: not within 10 s"
}

# stop_pid PID: asks the process PID to end, gives it 5 s, then kills it. For a process that is
# not this shell's child (one that D-Bus activation started), which `wait` cannot wait for.
stop_pid() {
    local pid=$1
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
}
