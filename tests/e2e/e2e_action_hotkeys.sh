#!/bin/bash
# A key's action, from another program's window: keypad 2 set to "--mute 1 toggle" in the hotkey
# file mutes channel 1 at the device with one record, and a second press restores it; keypad 3
# ("--preset next") sends the library's next preset; keypad 4 ("--board toggle") switches the
# sound board's hotkeys on. The board's hotkeys are off at first: actions do not depend on them.
# Meanwhile "rx40panel --status --watch" prints a JSON line for each change, from the keys and
# from the device. Then, with the board on: keypad 1 plays the sweep at its pad's own 40 %, and
# (the pad set to stop on a second press) a second press stops it; keypad 6 ("--stop-sounds")
# silences it. Last, the Hotkeys list reached from the sound board page by clicks binds keypad 5
# to effect mode 3 through the capture dialog, refuses keypad 2 (it mutes), and keypad 5 then
# switches the device's mode.
#   e2e_action_hotkeys.sh DIST
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_prepare "$1"
printf '<?xml version="1.0" encoding="UTF - 8"?><hotkey><item file="5.ycWYkAG"  key="6356992" />%s%s%s%s%s%s</hotkey>' \
    '<pad file="5.ycWYkAG">volume=40</pad>' '<mode file="5.ycWYkAG">toggle</mode>' \
    '<action key="6422528">--mute 1 toggle</action>' '<action key="6488064">--preset next</action>' \
    '<action key="6553600">--board toggle</action>' '<action key="6684672">--stop-sounds</action>' \
    >"$work/prog/setting/hotkey.xml"
cp "$(dirname "$0")/../data/online_list.list_new.xml" "$work/prog/setting/list_new.xml"
export RX40_PLAYER_LOG=$work/player.log
e2e_start
other=""
trap 'kill $other $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT
show_other_program
devsim log --clear >/dev/null
volume=$(devsim record | cut -c7-8)
"$work/prog/rx40panel" --status --watch >"$work/watch.out" 2>&1 &
watcher=$!
trap 'kill $watcher $other $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT
wait_for '[ -s "$work/watch.out" ]' || fail "the watch printed nothing"
watched() { jq -c "$1" "$work/watch.out" 2>/dev/null | tail -1; }
press_and_expect() { # COUNT VOLUME1 WHAT
    xdotool key KP_2
    wait_for "[ \"\$(sent_count)\" -ge $1 ]" || fail "$3: nothing sent: $(devsim log)"
    panel_settled
    [ "$(sent_count)" = "$1" ] || fail "$3: expected one record per press: $(devsim log)"
    [ "$(last_sent_byte 3)" = "$2" ] || fail "$3: $(devsim log)"
}
press_and_expect 1 0 "keypad 2 did not mute channel 1"
wait_for '[ "$(watched .volume1)" = 0 ]' || fail "the watch did not see the mute: $(tail -2 "$work/watch.out")"
# Muted as the command line mutes (the mute is the sound controls', not only a level of 0).
"$work/prog/rx40panel" --status | grep -q "volume1 0 muted" || fail "not shown muted: $("$work/prog/rx40panel" --status)"
press_and_expect 2 $((16#$volume)) "a second press did not restore channel 1"
# No cue while set.ini does not ask for one; with it, a falling one on the mute and a rising one
# on the release, through the sound board's player.
grep -q "/cues/" "$RX40_PLAYER_LOG" 2>/dev/null && fail "a mute cue played while off: $(cat "$RX40_PLAYER_LOG")"
grep -qs '^\[sset\]' "$work/prog/setting/set.ini" || echo '[sset]' >>"$work/prog/setting/set.ini"
sed -i '/^\[sset\]/a muteCue=1' "$work/prog/setting/set.ini"
press_and_expect 3 0 "keypad 2 did not mute channel 1 again"
wait_for 'grep -q "^Load .*/cues/muted.mp3$" "$RX40_PLAYER_LOG"' || fail "no cue on a key's mute: $(cat "$RX40_PLAYER_LOG")"
window_shown "Tavri控制面板 - 已静音" || fail "the window's title does not say muted"
press_and_expect 4 $((16#$volume)) "keypad 2 did not restore channel 1 again"
wait_for 'grep -q "^Load .*/cues/unmuted.mp3$" "$RX40_PLAYER_LOG"' || fail "no cue on a key's release: $(cat "$RX40_PLAYER_LOG")"
[ "$(grep -c "/cues/" "$RX40_PLAYER_LOG")" = 2 ] || fail "one cue a change: $(cat "$RX40_PLAYER_LOG")"
window_shown "已静音" && fail "the window's title still says muted"
sed -i '/^muteCue=/d' "$work/prog/setting/set.ini"
: >"$RX40_PLAYER_LOG"

xdotool key KP_3
wait_for '[ "$(sent_count SendUIParaP12Setting)" = 1 ]' || fail "keypad 3 sent no preset: $(devsim log)"
xdotool key KP_4
wait_for 'grep -q "^texiaofast=1" "$work/prog/setting/set.ini"' || fail "keypad 4 did not switch the board on"

# A change at the device reaches the watch too; every line is one JSON object.
devsim set volume3=2 >/dev/null
wait_for '[ "$(watched .volume3)" = 2 ]' || fail "the watch did not see the device's change: $(tail -2 "$work/watch.out")"
jq -e . "$work/watch.out" >/dev/null || fail "a line of the watch is not JSON: $(cat "$work/watch.out")"
[ "$(uniq -d "$work/watch.out" | wc -l)" = 0 ] || fail "the watch printed a line twice in a row"
kill $watcher

# The board is on now. The sweep at the board's 50 (-38 dB) and its pad's 40 % (-7.96 dB); a
# second press while it plays (a second long) stops it, and keypad 6 stops it too.
player_log() { cat "$RX40_PLAYER_LOG" 2>/dev/null; }
: >"$RX40_PLAYER_LOG"
xdotool key KP_1
wait_for 'grep -q "^Play$" "$RX40_PLAYER_LOG"' || fail "keypad 1 played nothing: $(player_log)"
[ "$(sed -n 3p "$RX40_PLAYER_LOG")" = "SetVolume -4596" ] || fail "not at the pad's own volume: $(player_log)"
xdotool key KP_1
wait_for '[ "$(tail -1 "$RX40_PLAYER_LOG")" = Stop ]' || fail "a second press did not stop the sound: $(player_log)"
panel_settled
[ "$(grep -c '^Play$' "$RX40_PLAYER_LOG")" = 1 ] || fail "the second press played again: $(player_log)"
xdotool key KP_1
wait_for '[ "$(grep -c "^Play$" "$RX40_PLAYER_LOG")" = 2 ]' || fail "a third press did not play: $(player_log)"
xdotool key KP_6
wait_for '[ "$(tail -1 "$RX40_PLAYER_LOG")" = Stop ]' || fail "keypad 6 did not stop the sound: $(player_log)"

# The Hotkeys list, by clicks on the sound board page.
show_sound_board
click_at $((board_x + 266 + 46)) $((122 + 12))
list() { xdotool search --onlyvisible --name '^快捷键$' 2>/dev/null | head -1; }
wait_for '[ -n "$(list)" ]' || fail "the Hotkeys button opened no list"
eval "$(xdotool getwindowgeometry --shell "$(list)")"
lx=$X ly=$((Y + 26)) # below the title bar
row_key() { xdotool mousemove $((lx + 286)) $((ly + 12 + $1 * 28 + 12)) click 1; } # ROW
panel_settled
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/hotkeys_list.png"
row_key 7 # effect mode 3
capture_keys KP_5
wait_for 'grep -q "<action key=\"6619136\">--mode 3</action>" "$work/prog/setting/hotkey.xml"' ||
    fail "keypad 5 not stored for mode 3: $(cat "$work/prog/setting/hotkey.xml")"
before=$(md5sum <"$work/prog/setting/hotkey.xml")
row_key 8 # effect mode 4
capture_keys KP_2
tip() { xdotool search --onlyvisible --name '^提示$' 2>/dev/null | head -1; }
wait_for '[ -n "$(tip)" ]' || fail "keypad 2, bound twice, was not refused"
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/hotkeys_refused.png"
xdotool key Return
wait_for '[ -z "$(tip)" ]' || fail "the refusal did not close"
[ "$(md5sum <"$work/prog/setting/hotkey.xml")" = "$before" ] || fail "a refused key changed the file"
xdotool mousemove $((lx + 198)) $((ly + 12 + 14 * 28 + 8 + 14)) click 1 # Close
wait_for '[ -z "$(list)" ]' || fail "the list did not close"

focus_other
devsim log --clear >/dev/null
xdotool key KP_5
wait_for '[ "$(sent_count)" -ge 1 ]' || fail "keypad 5 sent nothing: $(devsim log)"
panel_settled
[ "$(sent_count)" = 1 ] && [ "$(last_sent_byte 0)" = 3 ] || fail "keypad 5 did not switch to mode 3: $(devsim log)"
echo "PASS"
