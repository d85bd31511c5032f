#!/bin/bash
# What the panel costs while it does nothing: thread wake-ups per second and CPU, connected to
# the virtual device, with its window shown and then hidden in the tray, beside a bare JUCE window
# started the same way, all in one run. The busiest threads are named. With "desktop", the panel
# is an item of Xfce's tray on a session bus of its own (its icon and menu over D-Bus).
#   bench/idle.sh [build/dist] [SECONDS per measurement] [desktop]
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/support/e2e_lib.sh"
dist=${1:-$root/build/dist}
secs=${2:-10}
e2e_prepare "$dist"
if [ "${3:-}" = desktop ]; then
    . "$root/tests/support/desktop_session.sh"
    e2e_start_hook() {
        start_session_bus
        start_xfce_tray
    }
fi
e2e_start
if [ "${3:-}" = desktop ]; then trap 'desktop_end; kill $other $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT; fi

# Context switches of every thread of PID, a "tid count" line each.
switches() {
    local t
    for t in /proc/"$1"/task/*; do
        echo "${t##*/} $(awk '/ctxt_switches/ { n += $2 } END { print n }' "$t/status" 2>/dev/null)"
    done | sort
}
cpu_ticks() { awk '{ print $14 + $15 }' /proc/"$1"/stat; }

# LABEL PID: wake-ups per second over $secs seconds, CPU %, and the three busiest threads.
measure() {
    local label=$1 pid=$2 before after c0 c1 cpu total
    sleep "${settle:-5}" # what was started settles first (the framework drops its repaint timer after 3 s)
    before=$(switches "$pid")
    c0=$(cpu_ticks "$pid")
    sleep "$secs"
    after=$(switches "$pid")
    c1=$(cpu_ticks "$pid")
    cpu=$(awk -v a="$c0" -v b="$c1" -v hz="$(getconf CLK_TCK)" -v s="$secs" 'BEGIN { printf "%.2f", (b - a) * 100 / hz / s }')
    join <(echo "$before") <(echo "$after") | while read -r tid b a; do
        echo "$(awk -v a="$a" -v b="$b" -v s="$secs" 'BEGIN { printf "%.1f", (a - b) / s }') $(cat /proc/"$pid"/task/"$tid"/comm 2>/dev/null)"
    done | sort -rn >"$work/threads"
    total=$(awk '{ t += $1 } END { printf "%.1f", t }' "$work/threads")
    printf "%-34s %7s wake-ups/s  %5s %% CPU\n" "$label" "$total" "$cpu"
    head -4 "$work/threads" | sed 's/^/      /'
}

measure "panel, connected, window shown" "$panel"
click_at 985 -17 # the close button hides it in the tray
wait_for '! window_shown' || fail "the window did not hide"
measure "panel, connected, hidden" "$panel"

"$root/build/bench/bare_window" >/dev/null 2>&1 &
bare=$!
other=$bare
wait_for 'window_shown "bare window"' || fail "the bare window did not show"
measure "bare JUCE window, shown" "$bare"
