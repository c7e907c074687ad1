#!/usr/bin/env bash
# atspi_session.sh COMMAND [ARG...]
#
# Runs COMMAND inside a private accessibility session on the X server that PRIMES_XVFB_DISPLAY
# names (./test starts one): a D-Bus session bus of its own (dbus-daemon), and on it the AT-SPI
# bus (at-spi-bus-launcher, whose own dbus-daemon activates the registry). COMMAND gets DISPLAY,
# DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR and AT_SPI_BUS_ADDRESS; a program that it starts must
# be given no AT_SPI_BUS_ADDRESS (with it, Qt 6.4 connects to the bus but never registers its
# application) and finds the bus through org.a11y.Bus on the session bus instead.
#
# Everything it starts is stopped again by PID, however COMMAND ends. Without a display it
# reports a skip and exits with 77.
set -euo pipefail
source "$(dirname "$0")/session_helpers.sh"

if [ -z "${PRIMES_XVFB_DISPLAY:-}" ]; then
    echo "[  SKIPPED ] no X server: PRIMES_XVFB_DISPLAY is not set (./test starts one)"
    exit 77
fi
launcher=/usr/libexec/at-spi-bus-launcher
for tool in dbus-daemon dbus-send "$launcher"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

dir=$(mktemp -d)
pids=()
registry_pid=
stop() {
    local pid
    # The registry first (it was started by D-Bus activation, not by this script, so it is
    # stopped by PID and not waited for), then the launcher and its bus, then the session bus.
    [ -n "$registry_pid" ] && stop_pid "$registry_pid"
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM HUP

export DISPLAY=$PRIMES_XVFB_DISPLAY
export XDG_RUNTIME_DIR=$dir/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset AT_SPI_BUS_ADDRESS SESSION_MANAGER WAYLAND_DISPLAY

dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/session-bus" \
    --print-address=3 3>"$dir/address" 2>"$dir/dbus.log" &
pids+=($!)
wait_for "${pids[-1]}" "dbus-daemon reporting its address" test -s "$dir/address"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/address")
export DBUS_SESSION_BUS_ADDRESS

# The launcher is kept off the X server, which other tests share: it would leave the bus's
# address on the root window.
env -u DISPLAY "$launcher" --launch-immediately >"$dir/at-spi.log" 2>&1 &
pids+=($!)
# Asked only once the launcher owns its name: a call to a name without an owner would have the
# session bus start a second launcher of its own, which this script does not know to stop.
launcher_owns_the_bus() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
}
wait_for "${pids[-1]}" "the AT-SPI bus launcher taking its name" launcher_owns_the_bus
address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress | tr -d ' ')
[ -n "$address" ] || fail "the AT-SPI bus launcher gave no address"
export AT_SPI_BUS_ADDRESS=$address

# The registry, activated on the accessibility bus: each poll asks for it, which starts it, and
# its PID is kept for the end.
registry_started() {
    registry_pid=$(dbus-send --bus="$address" --print-reply=literal \
        --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry \
        2>/dev/null | awk '{ print $2 }') && [ -n "$registry_pid" ] && return 0
    dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.StartServiceByName string:org.a11y.atspi.Registry uint32:0 \
        >/dev/null 2>&1 || true
    return 1
}
wait_for "${pids[-1]}" "the AT-SPI registry starting" registry_started

# In the background, so that a signal to this script stops it by PID too.
"$@" &
command_pid=$!
pids=("$command_pid" "${pids[@]}")
status=0
wait "$command_pid" || status=$?
exit "$status"
