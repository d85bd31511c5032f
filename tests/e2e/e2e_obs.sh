#!/bin/bash
# OBS switching profiles, with Debian's OBS Studio running headless beside the panel: the OBS
# window opened from the tray, a wrong password typed (told once, in the window, no alert, not
# tried again), the right one, rules chosen by keys for two scenes and any other; OBS's program
# scene switched by a client of its own gives one record with the mapped profile's bytes at the
# virtual device; OBS killed and started again, the panel reconnects and the next switch applies;
# after a restart of the panel the settings and rules are kept and it connects by itself.
#   e2e_obs.sh DIST
. "$(dirname "$0")/../support/e2e_lib.sh"
. "$(dirname "$0")/../support/obs_lib.sh"
command -v obs >/dev/null || fail "obs-studio is not installed"
e2e_prepare "$1"
e2e_start_hook() { start_trayer; }
e2e_start
trap 'obs_end; kill $tray $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT
find_icon
panel_cmd() { "$work/prog/rx40panel" "$@"; }
mkdir -p "$work/obs"
port=$((20000 + RANDOM % 20000))
obs_start "$work/obs" "$port" "s3cret pass" Game Chat Call || fail "OBS"

switch_scene() { obs_ctl SetCurrentProgramScene "{\"sceneName\": \"$1\"}" >/dev/null || fail "OBS did not switch to $1"; }

# Two profiles: "Game" (mode 4, microphone 7) and "Talk" (mode 1, microphone 3).
panel_cmd --set mode=4 volume1=7 >/dev/null && panel_cmd --profile save Game >/dev/null || fail "save Game"
panel_cmd --set mode=1 volume1=3 >/dev/null && panel_cmd --profile save Talk >/dev/null || fail "save Talk"
[ "$(panel_field obs)" = off ] || fail "OBS's link is not off on a fresh install: $(panel_field obs)"

# The tray: Profiles, then its last item "OBS...".
obs_window() { xdotool search --onlyvisible --name '^OBS$' 2>/dev/null | head -1; }
tray_menu Down Right
panel_settled
xdotool key Down Down Down Down Return
wait_for '[ -n "$(obs_window)" ]' || fail "OBS... opened no window"
eval "$(xdotool getwindowgeometry --shell "$(obs_window)" | sed 's/^/O_/')"
# A point given in the window's content (below its 26-pixel title bar).
obs_at() { xdotool mousemove $((O_X + $1)) $((O_Y + O_HEIGHT - 520 + $2)) click 1; }
obs_at 200 82 # the port field
xdotool key ctrl+a
xdotool type --delay 20 "$port"
obs_at 200 128 # the password field
xdotool type --delay 20 "wrong"
obs_clients() { grep -c "New WebSocket client has connected" "$work/obs/obs.log"; }
clients=$(obs_clients)
obs_at 20 26 # Connect to OBS
wait_for '[ "$(panel_field obs)" = "wrong password" ]' || fail "a wrong password: $(panel_field obs)"
grep -q '^obs=1' "$work/prog/setting/set.ini" && grep -q "^obsPort=$port" "$work/prog/setting/set.ini" ||
    fail "the settings were not kept: $(cat "$work/prog/setting/set.ini")"
sleep 3
[ "$(panel_field obs)" = "wrong password" ] || fail "after a wrong password: $(panel_field obs)"
[ -z "$(tip_boxes)" ] || fail "a wrong password gave an alert"
tries=$(($(obs_clients) - clients))
[ "$tries" = 1 ] || fail "a wrong password was tried $tries times"
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/obs_wrong_password.png"

obs_at 200 128
xdotool key ctrl+a
xdotool type --delay 20 "s3cret pass"
xdotool key Return
wait_for '[ "$(panel_field obs)" = connected ]' || fail "the right password: $(panel_field obs)"
grep -q '^obsPassword="s3cret pass"' "$work/prog/setting/set.ini" || fail "the password was not kept"

# The rules, by keys: a click on a rule's box opens its list, Escape closes it, Down chooses the
# next profile (none, Game, Talk). Rows: Game, Chat, Call (OBS's scenes), any other scene.
rule() { # ROW DOWNS
    obs_at 340 $((212 + $1 * 30 + 15))
    xdotool key Escape
    local i
    for i in $(seq "$2"); do xdotool key Down; done
    panel_settled
}
wait_for 'panel_settled; [ -n "$(obs_window)" ]'
rule 0 1 # Game -> Game
rule 1 2 # Chat -> Talk
rule 3 2 # any other -> Talk
profiles=$work/prog/setting/profiles.xml
grep -q '<scene obs="Game" profile="Game"/>' "$profiles" && grep -q '<scene obs="Chat" profile="Talk"/>' "$profiles" &&
    grep -q '<scene obs="\*" profile="Talk"/>' "$profiles" || fail "the rules were not kept: $(cat "$profiles")"
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/obs_window.png"
obs_at 400 505 # Close
wait_for '[ -z "$(obs_window)" ]' || fail "the OBS window did not close"

# OBS's program scene switches the profile; a scene whose profile is already set sends nothing.
before=$(sent_count)
switch_scene Chat # Talk, as set
sleep 1
panel_settled
[ "$(sent_count)" = "$before" ] || fail "scene Chat sent a record though Talk was set"
switch_scene Game
expect_one_record "$before" "scene Game" 0=4 3=7
before=$(sent_count)
switch_scene Call
expect_one_record "$before" "scene Call (any other)" 0=1 3=3

# OBS killed and started again: the panel connects by itself and the next switch applies.
obs_stop
wait_for '[ "$(panel_field obs)" != connected ]' || fail "OBS gone, still connected"
obs_start "$work/obs" "$port" "s3cret pass" Game Chat Call || fail "OBS again"
wait_s=30 wait_for '[ "$(panel_field obs)" = connected ]' || fail "no reconnection: $(panel_field obs)"
before=$(sent_count)
switch_scene Chat # OBS starts on Game: a change
switch_scene Game
expect_one_record "$before" "scene Game after OBS came back" 0=4 3=7

# A restart of the panel: connected by itself, the rules still switch.
kill -TERM $panel
wait $panel 2>/dev/null
e2e_launch
wait_for '[ "$(panel_field obs)" = connected ]' || fail "after a restart: $(panel_field obs)"
before=$(sent_count)
switch_scene Chat
expect_one_record "$before" "scene Chat after a restart" 0=1 3=3
echo "PASS"
