#!/bin/bash
# rx40panel.exe under Wine as a standard user meets it: a Unix user who is not root, with a
# program folder it cannot write (Wine maps Unix permissions: this is Program Files to a
# standard user) and a Wine prefix of its own. The user's files go to %APPDATA%\rx40panel: a
# page switch, a hotkey set through the capture dialog and the online list survive a restart
# there, and so does a take saved there, and nothing is written beside the program.
#   e2e_windows_user.sh DIST SERVER_EXE CERT_DIR   (DISPLAY set: run by tools/test-windows.sh)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$here/../support/e2e_wait.sh"
. "$here/../support/e2e_wine.sh"
dist=$1 server_exe=$2 certs=$3
work=$(mktemp -d)
prog=$work/prog
panel="" server=""
run_as=() user=$(id -un)
if [ "$(id -u)" = 0 ]; then
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    user=nobody
fi
as_user() { ${run_as[@]+"${run_as[@]}"} env HOME="$work/home" WINEPREFIX="$work/home/.wine" "$@"; }
cleanup() {
    kill $panel $server 2>/dev/null
    as_user wineserver -k 2>/dev/null
    chmod -R u+w "$work"
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    grep -v '^ALSA' "$work/panel.out" 2>/dev/null | tail -20
    [ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/windows_user_failure.png"
    exit 1
}
winpath() { echo "Z:$1" | tr / '\\'; }
at() { echo $((cx + $1)) $((cy + $2)); }
click_at() { press $(at "$1" "$2"); }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }
chinese="LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8"
panel_cmd() { (cd "$work" && as_user $chinese timeout 30 wine "$prog/rx40panel.exe" "$@"); }
panel_settled() { panel_cmd --status >/dev/null 2>&1 || true; }
devsim() { (cd "$work" && as_user wine "$prog/rx40-devsim.exe" "$@") | tr -d '\r'; }

# The program folder: root's, read-only; a first start (no settings).
cp -r "$dist" "$prog"
rm -rf "$prog/setting/"* "$prog/wav/"*
chmod -R a-w "$prog"
mkdir -p "$work/home"
# An audio input for Wine: ALSA's null device, so a take can be recorded.
printf 'pcm.!default {\n  type null\n}\n' >"$work/home/.asoundrc"
chmod 1777 "$work" # the device's and the player's logs
[ "$user" = nobody ] && chown 65534 "$work/home"
touch "$work/before"

# The user's own prefix, made as the shared one is.
as_user RX40_WINEPREFIX="$work/home/.wine" bash -c ". '$root/tools/wine_prefix.sh'" || fail "the user's Wine prefix could not be made"
data="$work/home/.wine/drive_c/users/$user/AppData/Roaming/rx40panel"

cp "$certs/ca.pem" "$work/ca.pem"
"$server_exe" "$certs/server.pem" "$certs/server.key" "$here/../data/online_list.xml" "$work/port" >"$work/server.out" 2>&1 &
server=$!
wait_for '[ -s "$work/port" ]' || fail "the list server did not start"
export RX40_DEVSIM_MODEL=KQ3 RX40_DEVSIM_LOG=$(winpath "$work/calls.log") RX40_PLAYER_LOG=$(winpath "$work/player.log")
export RX40_LIST_HOSTS="127.0.0.1:$(cat "$work/port"),127.0.0.1:1" SSL_CERT_FILE=$(winpath "$work/ca.pem")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
as_user wineserver -p
start_panel() {
    (cd "$work" && exec env $chinese HOME="$work/home" WINEPREFIX="$work/home/.wine" \
        ${run_as[@]+"${run_as[@]}"} wine "$prog/rx40panel.exe") >"$work/panel.out" 2>&1 &
    panel=$!
    wait_s=60 wait_for '[ "$(events_seen 3)" -gt 0 ]' || fail "the panel never got the device's record"
    wait_for 'visible Tavri' || fail "no window"
    eval "$(xdotool getwindowgeometry --shell "$(visible Tavri | head -1)")"
    cx=$((X + 1)) cy=$((Y + 34 + 1))
    panel_settled
}
start_panel
status=$(panel_cmd --status --json | tr -d '\r')
[ "$(echo "$status" | jq -r .dataFolder)" = "C:\\users\\$user\\AppData\\Roaming\\rx40panel" ] ||
    fail "data folder: $(echo "$status" | jq -r .dataFolder)"
for f in "$prog"/sound/*.mp3; do
    cmp -s "$f" "$data/sound/${f##*/}" || fail "the shipped sound ${f##*/} was not copied"
done
sset() { sed -n "s/^$1=//p" "$data/setting/set.ini" 2>/dev/null | tr -d '\r'; }

# The library page: the online list.
click_at 95 481
panel_settled
click_at $((186 + 99 + 51)) $((328 + 76 + 15))
wait_s=30 wait_for '[ -s "$data/setting/list_new.xml" ]' || fail "no list file: $(cat "$work/server.out")"
cmp -s "$data/setting/list_new.xml" "$here/../data/online_list.list_new.xml" || fail "the list file differs"

# The recorder: a take of a second, saved as MP3 into the data folder through the save dialog.
click_at 95 337
panel_settled
mode=$(sset mode)
[ -n "$mode" ] || fail "the page switch was not saved"
record="$((186 + 80 + 41)) $((328 + 180 + 13))"
click_at $record
wait_for 'ls "$data"/wav/data*.wav' || fail "no take started: $(ls -R "$data")"
sleep 1
click_at $record
wait_for 'take_finished "$(ls "$data"/wav/data*.flac)"' || fail "the take did not stop"
click_at $((186 + 440 + 41)) $((328 + 180 + 13))
wait_for 'xdotool search --onlyvisible --name "xx\.mp3" >/dev/null' || fail "no save dialog"
d=$(xdotool search --onlyvisible --name "xx\.mp3" | head -1)
eval "$(xdotool getwindowgeometry --shell "$d" | sed 's/^/S_/')"
press $((S_X + S_WIDTH - 280)) $((S_Y + S_HEIGHT - 53)) # its file name box
xdotool type --delay 5 'C:\users\'"$user"'\AppData\Roaming\rx40panel\saved take.mp3'
xdotool key Return
saved="$data/saved take.mp3"
wait_s=30 wait_for '[ -n "$(shown_titled 消息)" ]' || fail "no box after saving"
[ -s "$saved" ] || fail "the take was not saved: $(ls "$data")"
[ -s "$data/log.log" ] || fail "no export log in the data folder"
m=$(shown_titled 消息 | head -1)
eval "$(xdotool getwindowgeometry --shell "$m" | sed 's/^/M_/')"
press_until_gone 消息 $((M_X + M_WIDTH / 2)) $((M_Y + M_HEIGHT - 22)) || fail "the box did not close"

# The sound board: on, and keypad 1 for the first pad through "Custom...".
press $(at 851 -17)
wait_for '[ "$(xdotool getwindowgeometry --shell "$(visible Tavri | head -1)" | sed -n s/^WIDTH=//p)" -gt 1300 ]' ||
    fail "the window did not widen"
eval "$(xdotool getwindowgeometry --shell "$(visible Tavri | head -1)")" # centred again
cx=$((X + 1)) cy=$((Y + 34 + 1))
board_x=1008 pad_x=$((1008 + 12 + 15)) pad_y=$((148 + 20))
click_at $((board_x + 90 + 22)) $((22 + 14))
wait_for '[ "$(sset texiaofast)" = 1 ]' || fail "texiaofast not saved"
# "Custom..." (its last item of thirteen), pressed again while no capture dialog shows: a menu
# dismissed by a focus change on a loaded machine is opened again.
for _ in 1 2 3; do
    wine_menu || click_at $((pad_x + 71 + 10)) $((pad_y + 17 + 8))
    wait_for wine_menu || fail "the pad's menu did not open"
    panel_cmd --status >/dev/null
    press $((M_X + M_WIDTH / 2)) $((M_Y + M_HEIGHT - M_HEIGHT / 26))
    wait_s=4 wait_for '[ -n "$(shown_titled 设置快捷键)" ]' && break
done
wine_capture KP_1
wait_for 'grep -q "key=\"6356992\"" "$data/setting/hotkey.xml"' || fail "keypad 1 not in the hotkey file"

# The Hotkeys list, by clicks: keypad 3 for effect mode 3 through the capture dialog, kept in the
# user's hotkey file.
click_at $((board_x + 266 + 46)) $((122 + 12))
wait_for '[ -n "$(shown_titled 快捷键)" ]' || fail "the Hotkeys button opened no list"
eval "$(xdotool getwindowgeometry --shell "$(shown_titled 快捷键 | head -1)" | sed 's/^/L_/')"
list_at() { echo $((L_X + $1)) $((L_Y + 26 + $2)); } # below its title bar
press $(list_at 286 $((12 + 7 * 28 + 12))) # effect mode 3's key
wine_capture KP_3
wait_for 'grep -q "<action key=\"6488064\">--mode 3</action>" "$data/setting/hotkey.xml"' ||
    fail "keypad 3 not stored for mode 3: $(cat "$data/setting/hotkey.xml")"
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/windows_hotkeys_list.png"
press_until_gone 快捷键 $(list_at 198 $((12 + 14 * 28 + 8 + 14))) || fail "the Hotkeys list did not close"

# A restart: everything as it was, keypad 1 plays the user's copy of the sound.
panel_cmd --status >/dev/null
kill $panel
wait $panel 2>/dev/null
start_panel
[ "$(sset mode)" = "$mode" ] && [ "$(sset texiaofast)" = 1 ] || fail "set.ini after the restart: $(cat "$data/setting/set.ini")"
cmp -s "$data/setting/list_new.xml" "$here/../data/online_list.list_new.xml" || fail "the list file changed"
[ -s "$saved" ] || fail "the saved take is gone"
xdotool windowfocus "$(visible Tavri | head -1)" 2>/dev/null
: >"$work/player.log"
xdotool key KP_1
wait_for 'grep -q "^Play" "$work/player.log"' || fail "keypad 1 played nothing after the restart"
grep -q "^Load C:.*AppData.Roaming.rx40panel.sound" "$work/player.log" || fail "not the user's sound: $(cat "$work/player.log")"
panel_cmd --mode 0 >/dev/null
mode_now() { panel_cmd --status --json | tr -d '\r' | jq -r .mode; }
xdotool key KP_3
wait_for '[ "$(mode_now)" = 3 ]' || fail "keypad 3 did not switch to mode 3 after the restart: mode $(mode_now)"
panel_cmd --profile save "Mic 1" >/dev/null || fail "--profile save failed"
grep -q '<profile name="Mic 1">' "$data/setting/profiles.xml" || fail "no profiles.xml in the user's folder: $(ls -l "$data/setting")"
[ -z "$(shown_titled 提示)" ] || fail "a save failed"
[ -z "$(find "$prog" -newer "$work/before")" ] || fail "written in the program folder: $(find "$prog" -newer "$work/before")"
kill $panel
wait $panel 2>/dev/null
echo "PASS"
