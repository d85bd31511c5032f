# Waiting in the end-to-end tests: for a condition, never for a while. Sourced by the tests,
# which define devsim (the virtual device's control program) and panel_settled (a round trip
# through the running panel's message thread).

# Evaluates the condition CHECK every 50 ms until it holds, for at most $wait_s seconds (10 by
# default); fails (status 1) when it never does. CHECK runs in this function: use globals, not $1.
wait_for() {
    local end=$((SECONDS + ${wait_s:-10}))
    until eval "$1" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.05
    done
}
# How many times the virtual device has handed event CODE (1 lost, 2 information, 3 record,
# 4 battery ...) to the panel, the panel's callback having taken it.
events_seen() { devsim delivered "$1" 2>/dev/null | tr -d '\r' || true; }
# A take's FLAC file is finished: its header tells its length, which is written when the take
# stops.
take_finished() { # FLAC
    python3 -c 'import sys; b = open(sys.argv[1], "rb").read(26); sys.exit(not (b[:4] == b"fLaC" and int.from_bytes(b[18:26], "big") & (2**36 - 1)))' "$1" 2>/dev/null
}
# The panel has handled every event the device has handed to it so far, and what they started.
device_settled() {
    wait_for '[ "$(devsim pending 2>/dev/null | tr -d "\r")" = 0 ]' || return 1
    panel_settled
}
# CODE COMMAND...: runs the device command and returns once the panel has handled the event
# it raises, and everything that event started on the message thread.
device_event() {
    event_code=$1 events_before=$(events_seen "$1")
    shift
    "$@" >/dev/null || fail "$* failed"
    wait_for '[ "$(events_seen $event_code)" -gt "$events_before" ]' || fail "the panel never took event $event_code after $*"
    panel_settled
}
