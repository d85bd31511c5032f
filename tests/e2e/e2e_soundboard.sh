#!/bin/bash
# The real panel under Xvfb with the real keyboard hook and player library: a hotkey pressed
# while another window has the focus plays its sound, the off switch silences hotkeys but not
# pads, "Custom..." stores the key pressed and the hook fires on exactly that key (also while
# another program grabs the keyboard), and a hotkey set from a pad's menu works after a restart.
#   e2e_soundboard.sh DIST KEY_GRABBER_EXE
. "$(dirname "$0")/../support/e2e_lib.sh"
grabber_exe=$2
e2e_prepare "$1"
prog=$work/prog
printf '[sset]\r\ntexiaofast=1\r\n' >"$prog/setting/set.ini"
# "ding" (4.jklamA) on keypad 1
printf '<?xml version="1.0" encoding="UTF - 8"?><hotkey><item file="4.jklamA"  key="6356992" /></hotkey>' \
    >"$prog/setting/hotkey.xml"
export RX40_PLAYER_LOG=$work/player.log RX40_PLAYER_OUTPUT=wav:$work/out.wav
e2e_start
trap 'kill $other $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT
show_other_program
played() { printf 'Stop\nLoad %s\nSetVolume %s\nPlay\n' "$prog/sound/$1.mp3" "$2"; }
player_log() { cat "$RX40_PLAYER_LOG"; }
# Waits for the player's calls to be exactly EXPECTED.
expect_played() {
    expected=$1
    wait_for '[ "$(player_log)" = "$expected" ]'
}
# Two round trips through the panel's message thread: a key that reached its hook before has been
# handled, so an empty log then means nothing played.
settled() { panel_settled; panel_settled; }

focus_other
: >"$RX40_PLAYER_LOG"
xdotool key KP_1
expect_played "$(played ding -3800)" || fail "keypad 1 did not play ding: $(player_log)"

# The wide window shows the sound board.
show_sound_board
[ -n "${E2E_SHOTS:-}" ] && import -window root -crop "1392x636+$X+$Y" "$E2E_SHOTS/soundboard.png"

fast_setting() { sed -n 's/^texiaofast=//p' "$prog/setting/set.ini" | tr -d '\r'; }
click_at $((board_x + 140 + 22)) $((22 + 14)) # the off switch
wait_for '[ "$(fast_setting)" = 0 ]' || fail "texiaofast not 0"
focus_other
: >"$RX40_PLAYER_LOG"
xdotool key KP_1
settled
[ ! -s "$RX40_PLAYER_LOG" ] || fail "a hotkey played while off: $(player_log)"
click_at $((pad_x + 35)) $((pad_y + 8)) # the first pad's name button
wait_for 'grep -q "^Play$" "$RX40_PLAYER_LOG"' || fail "a pad click did not play while hotkeys are off"
first=$(sed -n 's|^Load .*/sound/\(.*\)\.mp3$|\1|p' "$RX40_PLAYER_LOG" | head -1)
[ -n "$first" ] || fail "no sound loaded by the pad: $(player_log)"

# Hotkeys on again.
click_at $((board_x + 90 + 22)) $((22 + 14)) # the on switch
wait_for '[ "$(fast_setting)" = 1 ]' || fail "texiaofast not 1"

# "Custom..." on the second pad with real key presses: the dialog stores the key's own code and
# the hook fires on that key, from another window, and on no other.
pad2_x=$((pad_x + 107))
: >"$RX40_PLAYER_LOG"
click_at $((pad2_x + 35)) $((pad_y + 8))
wait_for 'grep -q "^Play$" "$RX40_PLAYER_LOG"' || fail "the second pad played nothing"
second=$(sed -n 's|^Load .*/sound/\(.*\)\.mp3$|\1|p' "$RX40_PLAYER_LOG" | tail -1)
[ -n "$second" ] || fail "the second pad played nothing"
capture() { # CODE KEY...: "Custom..." for the second pad, the KEYs pressed, Confirm
    local code=$1
    shift
    open_pad_menu $pad2_x
    xdotool key Up Return # the last item: "Custom..."
    capture_keys "$@"
    wait_for 'grep -q "key=\"$((code))\"" "$prog/setting/hotkey.xml"' ||
        fail "$* stored as $(grep -o 'key="[0-9]*"' "$prog/setting/hotkey.xml" | tr '\n' ' '), not $((code))"
}
fires() { # yes|no KEY...: pressed while another window has the focus
    local want=$1
    shift
    focus_other
    : >"$RX40_PLAYER_LOG"
    xdotool key "$@"
    if [ "$want" = yes ]; then
        expect_played "$(played "$second" -3800)" || fail "$* did not play: $(player_log)"
    else
        settled
        [ ! -s "$RX40_PLAYER_LOG" ] || fail "$* played: $(player_log)"
    fi
}
numlockx on
for d in 0 1 2 3 4 5 6 7 8 9; do
    capture $((0x00600000 + (d << 16))) KP_$d
    [ $d = 0 ] || [ $d = 9 ] && fires yes KP_$d
done
capture 0x00310004 shift+1
fires yes shift+1
fires no shift+Prior # the code the framework's "!" would have stored
fires no 1
capture 0x00410006 ctrl+shift+a
fires yes ctrl+shift+a
capture 0x00700000 F1
fires yes F1
capture 0x00790000 F10
fires no F10 # it opens a menu bar on Windows: a system key as well
capture 0x00510003 ctrl+alt+q
fires yes ctrl+alt+q
capture 0x00510001 alt+q
fires no alt+q # a system key on Windows: stored, never fires
numlockx off
capture 0x00230000 KP_End # keypad 1 without Num Lock is End
fires yes KP_End
numlockx on
fires no KP_1
# Another program holds the keyboard grabbed: hotkeys still play.
capture 0x00610000 KP_1
"$grabber_exe" >"$work/grab.out" 2>&1 &
grabber=$!
wait_for 'grep -q grabbed "$work/grab.out"' || fail "the helper could not grab the keyboard"
: >"$RX40_PLAYER_LOG"
xdotool key KP_1
expect_played "$(played "$second" -3800)" || fail "no sound while the keyboard was grabbed: $(player_log)"
kill $grabber

# Keypad 2 for the first pad from its menu, then a restart.
open_pad_menu $pad_x
xdotool key Down Down Down Return
wait_for 'grep -q "key=\"6422528\"" "$prog/setting/hotkey.xml"' || fail "keypad 2 not in the hotkey file: $(cat "$prog/setting/hotkey.xml")"

# From here the player picks its own output, as on a user's machine (here: none, so silence).
kill -TERM "$panel"
wait "$panel" 2>/dev/null
unset RX40_PLAYER_OUTPUT
"$prog/rx40panel" >"$work/panel2.out" 2>&1 &
panel=$!
wait_s=30 wait_for '[ "$(events_seen 3)" -gt 0 ]' || fail "the panel did not start again"
panel_settled
focus_other
: >"$RX40_PLAYER_LOG"
xdotool key KP_2
expect_played "$(played "$first" -3800)" || fail "keypad 2 after a restart: $(player_log)"
for n in 2 3 4; do
    xdotool key KP_2
    wait_for '[ "$(grep -c "^Play$" "$RX40_PLAYER_LOG")" = $n ]' || fail "expected $n plays: $(player_log)"
done
kill -0 "$panel" 2>/dev/null || fail "the panel died playing with the default output: $(tail -5 "$work/panel2.out")"
echo "PASS"
