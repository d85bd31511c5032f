#!/bin/bash
# Profiles as a user meets them, with a real notification area (trayer): two saved from the tray's
# "Save current settings as..." (the name typed, Return), then switched by an action hotkey, by
# rx40panel --profile and by the remote page's button in chromium, each switch one record with
# the profile's bytes at the virtual device; after a restart both are there and switch again, also
# from the Profiles window.
#   e2e_profiles.sh DIST
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_prepare "$1"
# The sound board's hotkeys on, keypad 7 applies "Game", the remote page on.
printf '[sset]\r\ntexiaofast=1\r\nremotePage=1\r\n' >"$work/prog/setting/set.ini"
printf '<hotkey><action key="%d">--profile Game</action></hotkey>' $((0x67 << 16)) >"$work/prog/setting/hotkey.xml"
e2e_start_hook() { start_trayer; }
e2e_start
trap 'kill $tray $other $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT
find_icon
panel_cmd() { "$work/prog/rx40panel" "$@"; }

# The tray menu's first item is the profiles' submenu; KEYS choose in it.
profiles_menu() {
    tray_menu Down Right
    panel_settled
    xdotool key "$@"
}
name_dialog() { xdotool search --onlyvisible --name '^保存配置方案$' 2>/dev/null | head -1; }
save_from_tray() { # NAME KEYS...: the keys that reach "Save current settings as..." in the submenu
    local name=$1
    shift
    profiles_menu "$@" Return
    wait_for '[ -n "$(name_dialog)" ]' || fail "no name dialog for $name"
    xdotool windowfocus --sync "$(name_dialog)"
    xdotool type --delay 20 "$name"
    [ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/profile_name.png"
    xdotool key Return
    wait_for '[ -z "$(name_dialog)" ]' || fail "the name dialog stayed"
    wait_for 'panel_cmd --profiles | grep -qx "$name"' || fail "$name was not saved: $(panel_cmd --profiles)"
}

# "Game": mode 4, microphone 7, light colour 2. "Chat": mode 1, microphone 3, light colour 5,
# headphones muted.
panel_cmd --set mode=4 volume1=7 volume2=6 lightColour=2 >/dev/null || fail "--set"
save_from_tray Game # no profile yet: the submenu's first item
panel_cmd --set mode=1 volume1=3 lightColour=5 >/dev/null
panel_cmd --mute 2 on >/dev/null
save_from_tray Chat Down # after "Game"
[ "$(panel_cmd --profiles)" = "$(printf 'Game\nChat')" ] || fail "profiles: $(panel_cmd --profiles)"
[ "$(panel_field profile)" = Chat ] || fail "the status does not name the current profile: $(panel_field profile)"
profiles_menu
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/tray_profiles.png"
xdotool key Escape Escape

# The action key, pressed while another program has the focus.
show_other_program
before=$(sent_count)
xdotool key KP_7
expect_one_record "$before" "keypad 7" 0=4 3=7 4=6 17=2
[ "$(panel_field profile)" = Game ] || fail "after keypad 7: $(panel_field profile)"
kill $other

# The command line.
before=$(sent_count)
panel_cmd --profile Chat || fail "--profile Chat failed"
expect_one_record "$before" "--profile Chat" 0=1 3=3 4=0 17=5

# The remote page: its "Game" button, marked once applied.
before=$(sent_count)
E2E_SUPPORT=$(cd "$(dirname "$0")/../support" && pwd) /usr/bin/python3 - <<'PY' || fail "the remote page's profile button"
import os, sys
sys.path.insert(0, os.environ["E2E_SUPPORT"])
from browser import Browser
with Browser() as b:
    b.open("http://127.0.0.1:40440/")
    assert b.wait_for("document.getElementById('profile0') && document.getElementById('profile0').textContent === 'Game'")
    assert b.wait_for("document.getElementById('profile1').classList.contains('on')")  # Chat is current
    b.click("profile0")
    assert b.wait_for("document.getElementById('profile0').classList.contains('on')"), b.eval("document.getElementById('note').textContent")
    shots = os.environ.get("E2E_SHOTS")
    if shots:
        b.screenshot(os.path.join(shots, "remote_page_profiles.png"))
PY
expect_one_record "$before" "the remote page" 0=4 3=7 4=6 17=2

# A restart: both kept, and they still switch.
kill -TERM $panel
wait $panel 2>/dev/null
grep -q '<profile name="Chat">' "$work/prog/setting/profiles.xml" || fail "profiles.xml: $(cat "$work/prog/setting/profiles.xml")"
wait_for '[ -z "$(docked_icon)" ]' || fail "the icon stayed in the tray"
e2e_launch
find_icon # where the new one docked
[ "$(panel_cmd --profiles)" = "$(printf 'Game\nChat')" ] || fail "after the restart: $(panel_cmd --profiles)"
before=$(sent_count)
panel_cmd --profile Chat || fail "--profile Chat after the restart"
expect_one_record "$before" "--profile Chat after the restart" 0=1 3=3 4=0 17=5

# "Manage...": the Profiles window lists both, the current one ticked; its Apply applies the one
# chosen, its Close closes it.
profiles_window() { xdotool search --onlyvisible --name '^配置方案$' 2>/dev/null | head -1; }
profiles_menu Down Down Down Return
wait_for '[ -n "$(profiles_window)" ]' || fail "Manage... opened no window"
eval "$(xdotool getwindowgeometry --shell "$(profiles_window)" | sed 's/^/P_/')"
xdotool mousemove $((P_X + 60)) $((P_Y + P_HEIGHT - 440 + 12 + 14)) click 1 # the first row: Game
panel_settled
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/profiles_window.png"
before=$(sent_count)
xdotool mousemove $((P_X + P_WIDTH - 12 - 95)) $((P_Y + P_HEIGHT - 440 + 12 + 15)) click 1 # Apply
expect_one_record "$before" "the window's Apply" 0=4 3=7 4=6 17=2
xdotool mousemove $((P_X + P_WIDTH - 12 - 95)) $((P_Y + P_HEIGHT - 12 - 15)) click 1 # Close
wait_for '[ -z "$(profiles_window)" ]' || fail "the Profiles window did not close"
echo "PASS"
