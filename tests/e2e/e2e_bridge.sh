#!/bin/bash
# The Linux panel driving a Windows devbridge.dll through the Wine bridge: the Windows build's
# virtual device library stands for the maker's in the Linux program folder. Clicks on the quick,
# EQ and light pages and --set each put one record at the device, a preset its 98 bytes, an
# LN7's battery reaches the tray's tooltip, unplug and replug arrive; a bridge killed mid-session
# comes back without a restart of the panel; the panel's exit leaves the two shutdown records and
# ends the bridge. Then the faults: no wine on PATH (the alert, a panel that works otherwise),
# and a 32-bit library (the 32-bit bridge is chosen), another Windows library under the device
# library's name (one alert naming the entry points it lacks), and quits at every moment of a
# bridge's restart (no bridge left behind).
#   e2e_bridge.sh LINUX_DIST WINDOWS_DIST WINDOWS_DIST_32   (WINEPREFIX set: by tools/test-windows.sh)
. "$(dirname "$0")/../support/e2e_lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
windist=$2 windist32=$3
command -v wine >/dev/null || fail "wine is not installed"
e2e_prepare "$1"
cp "$windist/devbridge.dll" "$windist/rx40-devsim.exe" "$work/prog/"
cp "$here/../data/online_list.list_new.xml" "$work/prog/setting/list_new.xml"
devsim() { (cd "$work" && wine "$work/prog/rx40-devsim.exe" "$@") | tr -d '\r'; }
# The device's own count of an event comes before the panel has it (the bridge stands between
# them): what the panel made of it is read from its state.
connected() { "$work/prog/rx40panel" --status | grep -q "^[A-Z0-9]* connected"; }
bridges() { pgrep -f 'rx40-bridge(32)?\.exe' | wc -l; }
export RX40_DEVSIM_MODEL=KQ3
e2e_start
wait_for connected || fail "not connected through the bridge"
status_json() { "$work/prog/rx40panel" --status --json; }
status_json | jq -e --arg lib "$work/prog/devbridge.dll" '.library | startswith("bridged: " + $lib)' >/dev/null ||
    fail "the status does not name the bridged library: $(status_json | jq .library)"
[ "$(bridges)" = 1 ] || fail "expected one bridge, found $(bridges)"

# One record per click, through the bridge to the Windows library.
devsim log --clear >/dev/null
click_and_expect $((186 + 3 + 270 + 131)) $((328 + 17 + 105 + 47)) 1 0 4 "mode 4"
click_at 95 433 # the EQ page
panel_settled
click_and_expect $((186 + 50 + 1 * 84 + 41)) $((328 + 70 + 1 * 43 + 13)) 2 21 5 "EQ preset 5"
click_at 95 385 # the light page
panel_settled
click_and_expect $((186 + 523 + 37)) $((328 + 30 + 37)) 3 16 3 "light mode cycle"
"$work/prog/rx40panel" --set volume2=4 >/dev/null || fail "--set failed"
wait_for '[ "$(sent_count)" = 4 ]' || fail "--set sent: $(devsim log)"
[ "$(last_sent_byte 4)" = 4 ] || fail "--set: $(devsim log)"
"$work/prog/rx40panel" --preset 2 >/dev/null || fail "--preset failed"
wait_for 'devsim log | grep -q "^SendUIParaP12Setting "' || fail "no preset block"
block=$(devsim log | sed -n 's/^SendUIParaP12Setting //p')
[ "${#block}" = 196 ] || fail "the preset block is not 98 bytes: $block"

# Unplug and replug; an LN7's battery in the tray's tooltip.
devsim disconnect >/dev/null
wait_for '! connected' || fail "still connected after the unplug"
devsim connect LN7 >/dev/null
wait_for '[ "$(tray_tooltip)" = "Tavri控制面板 - 电量 5/6" ]' || fail "no battery in the tooltip: $(tray_tooltip)"

# The bridge killed: the device is lost, then found again by the next bridge.
pkill -9 -f 'rx40-bridge\.exe'
wait_for '! connected' || fail "the panel did not see the device lost"
wait_s=30 wait_for connected || fail "the device did not come back"

# The exit: the two shutdown records, and the bridge ends with the panel.
devsim log --clear >/dev/null
kill -TERM $panel
wait $panel
records=$(sed -n 's/^SendUIPara //p' "$RX40_DEVSIM_LOG" | tail -2)
[ "$(echo "$records" | head -1 | cut -c23-24)" = 00 ] && [ "$(echo "$records" | tail -1 | cut -c23-24)" = 01 ] ||
    fail "no shutdown records: $(tail -3 "$RX40_DEVSIM_LOG")"
wait_for '[ "$(bridges)" = 0 ]' || fail "the bridge outlived the panel"

# No wine on PATH: one alert saying what to install; the panel runs, not connected.
nowine_path=$(echo "$PATH" | tr : '\n' | while read -r d; do [ -x "$d/wine" ] || echo "$d"; done | paste -sd:)
PATH=$nowine_path "$work/prog/rx40panel" >"$work/panel.out" 2>&1 &
panel=$!
wait_for 'panel_field problem | grep -q "install wine"' || fail "no notice without wine: $(panel_field problem)"
wait_for tip_boxes || fail "no alert without wine"
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/bridge_no_wine.png"
sleep 2 # the bridge's next try, had it made one
[ "$(tip_boxes | wc -l)" = 1 ] || fail "the notice came more than once"
[ "$("$work/prog/rx40panel" --status)" = "not connected" ] || fail "connected without wine?"
kill -TERM $panel
wait $panel

# A 32-bit library: the 32-bit bridge runs it (where 32-bit Wine is installed), or the alert
# names wine32.
cp "$windist32/devbridge.dll" "$windist32/rx40-devsim.exe" "$work/prog/"
"$work/prog/rx40panel" >"$work/panel.out" 2>&1 &
panel=$!
wait_s=30 wait_for 'connected || [ "$(panel_field problem)" != null ]' || fail "neither a device nor a notice with a 32-bit library"
if ! connected; then
    panel_field problem | grep -q wine32 || fail "the notice does not name wine32: $(panel_field problem)"
    echo "32-bit Wine is not installed: the notice names wine32"
fi
"$work/prog/rx40panel" --status --json | jq -e '.library | contains("32-bit")' >/dev/null || fail "not taken for 32-bit"
kill -TERM $panel
wait $panel

# Another Windows library named devbridge.dll: Wine loads it, but it is not the device library.
# One alert says which entry points it lacks; the panel runs, not connected.
cp "$windist/libmp3.dll" "$work/prog/devbridge.dll"
"$work/prog/rx40panel" >"$work/panel.out" 2>&1 &
panel=$!
wait_s=30 wait_for 'panel_field problem | grep -q initHIDCtrl' || fail "no notice for a foreign library: $(panel_field problem)"
panel_field problem | grep -q "SendUIPara, getUIPara" || fail "the notice does not name the entry points: $(panel_field problem)"
wait_for tip_boxes || fail "no alert for a foreign library"
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/bridge_foreign_library.png"
[ "$("$work/prog/rx40panel" --status)" = "not connected" ] || fail "connected to a foreign library?"
sleep 2 # the bridge's next try, had it made one
[ "$(tip_boxes | wc -l)" = 1 ] || fail "the notice came more than once"
kill -TERM $panel
wait $panel
wait_for '[ "$(bridges)" = 0 ]' || fail "a bridge outlived the panel"

# A quit at any moment of a bridge's restart (the next one starts after a pause of 1 s, and Wine
# takes a while to start it) leaves no bridge behind.
cp "$windist/devbridge.dll" "$work/prog/"
for delay in 0 0.5 1 1.2 1.5 2 3; do
    "$work/prog/rx40panel" >"$work/panel.out" 2>&1 &
    panel=$!
    wait_s=30 wait_for '[ "$(bridges)" = 1 ]' || fail "no bridge started"
    pkill -9 -f 'rx40-bridge\.exe'
    sleep "$delay"
    kill -TERM $panel
    wait $panel
    wait_for '[ "$(bridges)" = 0 ]' || fail "a bridge outlived a quit $delay s into a restart: $(pgrep -af rx40-bridge)"
done
echo "PASS"
