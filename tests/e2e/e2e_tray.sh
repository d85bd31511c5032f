#!/bin/bash
# The real panel under Xvfb with a real notification area (trayer): the icon docks, a left
# click shows the hidden window, the menu's second item (after the profiles) writes the version
# report with the virtual device's information, its fourth writes the login entry that starts the
# panel hidden in the tray (shown where no tray runs), and its last quits with the two shutdown
# records.
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_prepare "$1"
# The tray must be there before the panel: start the X server through e2e_start's own steps.
e2e_start_hook() {
    mkdir -p "$HOME/Desktop"
    start_trayer
}
e2e_start
trap 'kill $tray $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT

# The icon: the panel's window docked in the tray's area at the top right.
find_icon
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/tray.png"

# Close hides the window; a left click on the icon brings it back.
click_at 985 -17
wait_for '! window_shown' || fail "the close button did not hide the window"
xdotool mousemove $((ix)) $((iy + 10)) click 1
wait_for 'window_shown' || fail "a left click on the icon did not show the window"

# Item 2: the report, with the virtual device's lines.
tray_menu Down Down Return
report=$HOME/Desktop/版本信息.txt
wait_for '[ -s "$report" ]' || fail "no version report"
grep -q "型号:KQ3" "$report" || fail "the report lacks the device model: $(cat "$report")"
wait_for 'xdotool search --onlyvisible --name "^提示$"' || fail "no confirmation of the report"
xdotool key Return # the confirmation
wait_for '! xdotool search --onlyvisible --name "^提示$"' || fail "the confirmation did not close"

# The fourth item: start with the system. The entry is a valid desktop file that starts this
# program hidden.
entry=$HOME/.config/autostart/rx40panel.desktop
tray_menu Down Down Down Down Return
wait_for '[ -s "$entry" ]' || fail "no autostart entry"
grep -qx "Exec=\"$work/prog/rx40panel\" --hidden" "$entry" || fail "the entry does not start this program hidden: $(cat "$entry")"
desktop-file-validate "$entry" || fail "the autostart entry is not a valid desktop file"

# The fifth: the cue on a mute from outside the window, kept in set.ini, and off again.
cue_setting() { sed -n 's/^muteCue=//p' "$work/prog/setting/set.ini" | tr -d '\r'; }
tray_menu Down Down Down Down Down Return
wait_for '[ "$(cue_setting)" = 1 ]' || fail "the tray's item did not switch the mute cue on"
tray_menu Down Down Down Down Down Return
wait_for '[ "$(cue_setting)" = 0 ]' || fail "the tray's item did not switch the mute cue off"

# The sixth, the remote page's submenu: its first item starts the page and keeps the choice, and
# switches it off again.
page_answers() { curl -s -o /dev/null --max-time 2 http://127.0.0.1:40440/api/state; }
page_answers && fail "the remote page is on after a fresh install"
tray_menu Down Down Down Down Down Down Right Return
wait_for page_answers || fail "the tray's item did not start the remote page"
grep -q "^remotePage=1" "$work/prog/setting/set.ini" || fail "the remote page's choice was not kept"
tray_menu Down Down Down Down Down Down Right Return
wait_for '! page_answers' || fail "the tray's item did not stop the remote page"
grep -q "^remotePage=0" "$work/prog/setting/set.ini" || fail "the remote page's choice was not kept"

# The exit item, last: quit, with the two shutdown records.
quit_from_menu() {
    : >"$RX40_DEVSIM_LOG"
    tray_menu Down Down Down Down Down Down Down Return
    wait_for '! kill -0 $panel' || fail "the panel did not quit from the tray menu"
    records=$(sed -n 's/^SendUIPara //p' "$RX40_DEVSIM_LOG")
    [ "$(echo "$records" | wc -l)" = 2 ] || fail "expected two shutdown records: $records"
}
quit_from_menu

# A login: the entry's command starts the panel with its window in the tray and the device
# connected; a second start of the entry beside it does nothing.
login() {
    : >"$work/panel.out"
    eval "$(sed -n 's/^Exec=//p' "$entry")" >>"$work/panel.out" 2>&1 &
    panel=$!
}
login
wait_s=30 wait_for '[ "$(events_seen 3)" -gt 0 ]' || fail "the hidden panel never got the device's record"
wait_for '[ -n "$(docked_icon)" ]' || fail "no icon in the tray after a login"
panel_settled
window_shown && fail "the window shows after a login"
out=$(eval "$(sed -n 's/^Exec=//p' "$entry")" 2>&1) || fail "a second hidden start failed: $out"
echo "$out" | grep -q "nothing to do" || fail "a second hidden start did something: $out"
panel_settled
window_shown && fail "a second hidden start showed the window"
find_icon
xdotool mousemove $((ix)) $((iy + 10)) click 1
wait_for 'window_shown' || fail "a left click on the icon did not show the window started hidden"

# The item is checked now; choosing it again removes the entry.
tray_menu Down Down Down Down
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/tray_menu_autostart.png"
xdotool key Return
wait_for '[ ! -e "$entry" ]' || fail "switching it off left the entry"
quit_from_menu

# No tray: a hidden start shows the window, or nobody could reach the panel.
kill $tray
wait_for '! xwininfo -root -tree | grep -q " 100x32+"' || fail "the tray did not end"
"$work/prog/rx40panel" --hidden >"$work/panel.out" 2>&1 &
panel=$!
wait_s=30 wait_for 'window_shown' || fail "a hidden start without a tray showed no window"
kill $panel
wait_for '! kill -0 $panel' || fail "the panel did not end"
echo "PASS"
