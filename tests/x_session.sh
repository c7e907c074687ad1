#!/usr/bin/env bash
# Runs a command against a private X server: an Xvfb of its own, on a display number that it
# picks itself (-displayfd), with a window manager on it when one is given. The command finds the
# display in the environment variable VARIABLE. A manager gets a private D-Bus session bus of its
# own (xfwm4 reads its settings through it), which the command does not see. Everything started
# here is stopped by its PID however the command ends, and the command's exit status is the
# script's.
#
#   tests/x_session.sh VARIABLE [--wm 'MANAGER ARG...'] -- COMMAND [ARG...]
#
# Sessions nest: each one's command may be another x_session.sh, with another variable.
set -euo pipefail
source "$(dirname "$0")/session_helpers.sh"

usage() {
    echo "usage: $0 VARIABLE [--wm 'MANAGER ARG...'] -- COMMAND [ARG...]" >&2
    exit 2
}
[ $# -ge 3 ] || usage
variable=$1
shift
manager=()
if [ "$1" = --wm ]; then
    read -r -a manager <<<"$2"
    shift 2
fi
[ "${1:-}" = -- ] || usage
shift
[ $# -ge 1 ] || usage

dir=$(mktemp -d)
xvfb_pid=
manager_pid=
bus_pid=
bus_services=
stop() {
    local pid
    # The services that the bus started for the manager are its children.
    if [ -n "$bus_pid" ]; then
        bus_services=$(cat /proc/"$bus_pid"/task/*/children 2>/dev/null || true)
    fi
    for pid in $manager_pid $bus_services $bus_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$dir"
}
trap stop EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$dir/display" \
    2>"$dir/xvfb.log" &
xvfb_pid=$!
wait_for "$xvfb_pid" "Xvfb reporting its display" test -s "$dir/display"
display=":$(head -n1 "$dir/display")"
# Reported is not always yet reachable: wait until a client gets through.
reachable() { DISPLAY="$display" xprop -root >/dev/null 2>&1; }
wait_for "$xvfb_pid" "a client reaching Xvfb on $display" reachable

if [ ${#manager[@]} -gt 0 ]; then
    # The manager's settings are its defaults, not those of whoever runs this.
    mkdir -p "$dir/config" "$dir/cache"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$dir/bus" 2>"$dir/bus.log" &
    bus_pid=$!
    wait_for "$bus_pid" "dbus-daemon reporting its address" test -s "$dir/bus"
    # No accessibility bus for the manager's own toolkit (GTK would start one).
    env DISPLAY="$display" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache" \
        DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$dir/bus")" NO_AT_BRIDGE=1 GTK_A11Y=none \
        "${manager[@]}" >"$dir/manager.log" 2>&1 &
    manager_pid=$!
    # It manages the screen once it has named itself on the root window (EWMH).
    managing() {
        DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
    }
    wait_for "$manager_pid" "${manager[0]} taking the screen" managing
fi

export "$variable=$display"
status=0
"$@" || status=$?
exit "$status"
