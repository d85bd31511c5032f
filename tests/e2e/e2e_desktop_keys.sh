#!/bin/bash
# Hotkeys bound by the desktop: the GlobalShortcuts portal with KDE's backend and key daemon on a
# private session bus. Asked for in set.ini (desktopShortcuts=1), the sound board's and the
# action keys are bound with the panel's own descriptions and keys; a real key press plays the
# pad once (the X path sees the same press and stays quiet); the daemon's own activation runs the
# action; a key set in the capture dialog is bound too; the portal stopped and started again, the
# keys are bound again. In a Wayland session the portal is used without being asked, and the
# capture dialog says the desktop assigns the keys.
. "$(dirname "$0")/../support/e2e_lib.sh"
. "$(dirname "$0")/../support/desktop_session.sh"
e2e_prepare "$1"
support=$(cd "$(dirname "$0")/../support" && pwd)
prog=$work/prog
code() { echo $((($1 << 16) | $2)); } # VK MODIFIERS (Alt 1, Ctrl 2)
printf '<?xml version="1.0" encoding="UTF-8"?><hotkey><item file="5.ycWYkAG" key="%d" /><action key="%d">--mute 1 toggle</action></hotkey>' \
    "$(code 0x50 3)" "$(code 0x4d 3)" >"$prog/setting/hotkey.xml"
printf '[sset]\ntexiaofast=1\ndesktopShortcuts=1\n' >"$prog/setting/set.ini"
export RX40_PLAYER_LOG=$work/player.log
e2e_start_hook() {
    start_session_bus
    start_portal
}
e2e_start
trap 'desktop_end; kill $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT
accel() { /usr/bin/python3 "$support/kglobalaccel_client.py" "$@"; }
held() { accel list rx40panel 2>/dev/null; }
# Qt's key codes as KDE keeps them: Ctrl+Alt and the letter.
ctrl_alt() { echo $((0x04000000 | 0x08000000 | $1)); }

expected="key-004d0003|静音开关: 麦克风|$(ctrl_alt 0x4d)
key-00500003|播放 sweep|$(ctrl_alt 0x50)"
wait_for '[ "$(held | sort)" = "$expected" ]' || fail "the keys the desktop holds: $(held 2>&1)"

# A real press: the pad plays once, though the keyboard hook sees the press too.
: >"$RX40_PLAYER_LOG"
xdotool key ctrl+alt+p
wait_for 'grep -q "^Play$" "$RX40_PLAYER_LOG"' || fail "ctrl+alt+p played nothing: $(cat "$RX40_PLAYER_LOG")"
sleep 1
panel_settled
[ "$(grep -c "^Play$" "$RX40_PLAYER_LOG")" = 1 ] || fail "one press played twice: $(cat "$RX40_PLAYER_LOG")"

# The daemon's own activation, no key at all: the action runs once.
devsim log --clear >/dev/null
accel invoke rx40panel key-004d0003 || fail "no activation"
wait_for '[ "$(sent_count)" -ge 1 ]' || fail "the action sent nothing"
panel_settled
[ "$(sent_count)" = 1 ] && [ "$(last_sent_byte 3)" = 0 ] || fail "the action's record: $(devsim log)"

# A key set in the capture dialog: bound at once.
show_sound_board
open_pad_menu "$pad_x"
xdotool key Up Return # the last item: "Custom..."
capture_keys ctrl+alt+o
wait_for 'held | grep -q "^key-004f0003|播放 .*|$(ctrl_alt 0x4f)$"' || fail "the new key was not bound: $(held)"
: >"$RX40_PLAYER_LOG"
accel invoke rx40panel key-004f0003
wait_for 'grep -q "^Play$" "$RX40_PLAYER_LOG"' || fail "the new key played nothing"

# The portal gone and back: bound again, and working.
stop_portal
start_portal
: >"$RX40_PLAYER_LOG"
# The daemon keeps what it held: a key works only once the panel's new session holds it.
wait_for 'accel invoke rx40panel key-00500003 && grep -q "^Play$" "$RX40_PLAYER_LOG"' ||
    fail "no key after the portal came back: $(held)"
kill $panel
wait $panel 2>/dev/null

# A Wayland session: the portal without being asked, and the capture dialog says who decides.
printf '[sset]\ntexiaofast=1\n' >"$prog/setting/set.ini"
export XDG_SESSION_TYPE=wayland
e2e_launch
: >"$RX40_PLAYER_LOG"
wait_for 'accel invoke rx40panel key-00500003 && grep -q "^Play$" "$RX40_PLAYER_LOG"' ||
    fail "no desktop key in a Wayland session: $(held)"
show_sound_board
open_pad_menu "$pad_x"
xdotool key Up Return
wait_for '[ -n "$(capture_dialog)" ]' || fail "no capture dialog"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$(capture_dialog)")"
[ "$WIDTH" -gt 200 ] || fail "the capture dialog has no word on the desktop's keys (width $WIDTH)"
[ -n "${E2E_SHOTS:-}" ] && import -window "$(capture_dialog)" "$E2E_SHOTS/capture-desktop-keys.png"
echo PASS
