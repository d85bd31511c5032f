#!/bin/bash
# An installed panel whose program folder the user cannot write (a package below /opt, Program
# Files to a standard user): the user's files go to ~/.local/share/rx40panel, which the first
# start fills with the shipped sounds; a page switch, the sound board switch and a pad's hotkey
# survive a restart there, and nothing is written beside the program. Then a program folder the
# user can write: the files stay beside the program, as always.
#   e2e_data_folder.sh DIST
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_prepare "$1"
prog=$work/prog
# A user who is not root (as root: "nobody"); the program folder is root's or read-only.
run_as=() user=$(id -u)
if [ "$user" = 0 ]; then
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    user=65534
fi
chmod 1777 "$work" # the device's and the player's logs
mkdir -p "$work/home" "$work/run"
chown "$user" "$work/home" "$work/run"
chmod 700 "$work/run"
chmod -R a-w "$prog"
unset XDG_DATA_HOME
data=$work/home/.local/share/rx40panel
touch "$work/before"
export RX40_PLAYER_LOG=$work/player.log
other=""
e2e_default_socket=1 e2e_start
trap 'kill $other $panel $xvfb 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT

status_field() { ${run_as[@]+"${run_as[@]}"} "$prog/rx40panel" --status --json | jq -r ".$1"; }
[ "$(status_field dataFolder)" = "$data" ] || fail "data folder: $(status_field dataFolder)"
for f in "$prog"/sound/*.mp3; do
    cmp -s "$f" "$data/sound/${f##*/}" || fail "the shipped sound ${f##*/} was not copied"
done

sset() { sed -n "s/^$1=//p" "$data/setting/set.ini" 2>/dev/null | tr -d '\r'; }
click_at 95 337 # navigation: the recorder
wait_for '[ -n "$(sset mode)" ]' || fail "the page switch was not saved: $(ls -lR "$data")"
mode=$(sset mode)

# The sound board: hotkeys on, keypad 1 for the first pad from its menu.
show_sound_board
click_at $((board_x + 90 + 22)) $((22 + 14)) # the on switch
wait_for '[ "$(sset texiaofast)" = 1 ]' || fail "texiaofast not saved"
visible_windows() { xdotool search --onlyvisible --class . 2>/dev/null | wc -l; }
before=$(visible_windows)
click_at $((pad_x + 71 + 10)) $((pad_y + 17 + 8))
wait_for '[ "$(visible_windows)" -gt "$before" ]' || fail "the pad's menu did not open"
xdotool key Down Down Return
wait_for 'grep -q "key=\"6356992\"" "$data/setting/hotkey.xml"' || fail "keypad 1 not in the hotkey file"

# A restart: the hotkey plays the user's copy of the sound, the settings are as they were.
kill -TERM $panel
wait $panel 2>/dev/null
${run_as[@]+"${run_as[@]}"} "$prog/rx40panel" >"$work/panel.out" 2>&1 &
panel=$!
wait_s=30 wait_for '[ "$(events_seen 3)" -gt 0 ]' || fail "the panel did not start again"
panel_settled
show_other_program
: >"$RX40_PLAYER_LOG"
xdotool key KP_1
wait_for 'grep -q "^Play$" "$RX40_PLAYER_LOG"' || fail "keypad 1 played nothing after the restart"
grep -q "^Load $data/sound/.*\.mp3$" "$RX40_PLAYER_LOG" || fail "not the user's sound: $(cat "$RX40_PLAYER_LOG")"
[ "$(sset mode)" = "$mode" ] && [ "$(sset texiaofast)" = 1 ] || fail "set.ini after the restart: $(cat "$data/setting/set.ini")"
[ -z "$(tip_boxes)" ] || fail "a save failed"
[ -z "$(find "$prog" -newer "$work/before")" ] || fail "written in the program folder: $(find "$prog" -newer "$work/before")"
kill -TERM $panel $other
wait $panel 2>/dev/null

# A program folder of the user's own: today's layout, nothing in the user's data folder.
rm -rf "$work/home/.local" "$work/player.log"
chmod -R u+w "$prog"
chown -R "$user" "$prog"
${run_as[@]+"${run_as[@]}"} "$prog/rx40panel" >"$work/panel.out" 2>&1 &
panel=$!
wait_s=30 wait_for '[ "$(events_seen 3)" -gt 0 ]' || fail "the panel did not start from its own folder"
panel_settled
[ "$(status_field dataFolder)" = "$prog" ] || fail "data folder: $(status_field dataFolder)"
click_at 95 481 # navigation: the library
wait_for 'grep -q "^mode=" "$prog/setting/set.ini"' || fail "the page switch was not saved beside the program"
[ ! -e "$work/home/.local/share/rx40panel" ] || fail "a per-user data folder was made"
kill -TERM $panel
wait $panel
echo "PASS"
