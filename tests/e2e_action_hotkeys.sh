#!/bin/bash
# A key's action, from another program's window: keypad 2 set to "--mute 1 toggle" in the hotkey
# file mutes channel 1 at the device with one record, and a second press restores it; keypad 3
# ("--preset next") sends the library's next preset; keypad 4 ("--board toggle") switches the
# sound board's hotkeys on. The board's hotkeys are off at first: actions do not depend on them.
# Meanwhile "rx40panel --status --watch" prints a JSON line for each change, from the keys and
# from the device.
#   e2e_action_hotkeys.sh DIST
. "$(dirname "$0")/e2e_lib.sh"
e2e_prepare "$1"
printf '<?xml version="1.0" encoding="UTF - 8"?><hotkey><action key="6422528">--mute 1 toggle</action>%s%s</hotkey>' \
    '<action key="6488064">--preset next</action>' '<action key="6553600">--board toggle</action>' \
    >"$work/prog/setting/hotkey.xml"
cp "$(dirname "$0")/data/online_list.list_new.xml" "$work/prog/setting/list_new.xml"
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
"$work/prog/rx40panel" --status | grep -q "volume1 0 muted" || fail "not shown muted: $("$work/prog/rx40panel" --status)"
press_and_expect 2 $((16#$volume)) "a second press did not restore channel 1"
grep -q "action --mute 1 toggle" "$work/panel.out" || fail "the action was not run through the command line"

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
echo "PASS"
