#!/bin/bash
# OBS switching profiles: scene change -> record at the virtual device, with Debian's OBS Studio
# headless and the panel as a user runs it (bench/obs_switch_latency.py).
#   bench/obs_switch_latency.sh [build/dist] [SWITCHES]
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/support/e2e_lib.sh"
. "$root/tests/support/obs_lib.sh"
e2e_prepare "${1:-$root/build/dist}"
port=$((20000 + RANDOM % 20000))
printf '[sset]\nobs=1\nobsPort=%d\nobsPassword=bench\n' "$port" >"$work/prog/setting/set.ini"
e2e_start
trap 'obs_end; kill $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/obs"
obs_start "$work/obs" "$port" bench Game Chat || fail "OBS"
p="$work/prog/rx40panel"
"$p" --set mode=4 >/dev/null && "$p" --profile save Game >/dev/null
"$p" --set mode=1 >/dev/null && "$p" --profile save Talk >/dev/null
# The rules, as the OBS window writes them.
sed -i 's|</profiles>|<scene obs="Game" profile="Game"/><scene obs="Chat" profile="Talk"/></profiles>|' \
    "$work/prog/setting/profiles.xml"
kill -TERM $panel
wait $panel 2>/dev/null
e2e_launch
wait_s=30 wait_for '[ "$(panel_field obs)" = connected ]' || fail "the panel did not connect to OBS"
/usr/bin/python3 "$root/bench/obs_switch_latency.py" "$port" bench "$RX40_DEVSIM_LOG" "${2:-50}"
