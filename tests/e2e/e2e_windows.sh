#!/bin/bash
# rx40panel.exe under Wine and Xvfb with the virtual device, as a user meets it: the window
# connects, a mode click sends one record, keypad 1 plays through libmp3.dll, keypad 2's action
# mutes channel 1 and restores it, the library page
# downloads from a local HTTPS server, the recorder without an audio device refuses a take, a
# second start shows the first window, starts with arguments control it (and a silent caller
# holds up nobody), the tray shows a wireless unit's battery and its low battery balloon once, and
# the tray menu's exit leaves the shutdown records, and its "start with the system" writes the
# Run entry that starts the panel hidden in the tray, and removes it again; two profiles saved
# and switched by an action key, the remote page and the command line, kept for the next start,
# and by OBS's program scene (Debian's OBS Studio beside Wine, its WebSocket server on 127.0.0.1).
#   e2e_windows.sh DIST SERVER_EXE CERT_DIR SILENT_CALLER_EXE   (run by tools/test-windows.sh:
#   DISPLAY and WINEPREFIX set, a persistent wineserver running)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/e2e_wait.sh"
. "$here/../support/e2e_wine.sh"
. "$here/../support/obs_lib.sh"
dist=$1 server_exe=$2 certs=$3 silent_caller=$4
work=$(mktemp -d)
prog=$work/prog
panel="" server=""
trap 'obs_end; kill $panel $server 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    grep -v '^ALSA' "$work/panel.out" 2>/dev/null | tail -20
    for w in $(xdotool search --onlyvisible --class rx40panel.exe 2>/dev/null); do
        echo "window $w: $(xprop -id "$w" -notype _NET_WM_NAME 2>&1)"
    done
    [ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/windows_failure.png"
    exit 1
}
winpath() { echo "Z:$1" | tr / '\\'; }
devsim() { wine "$prog/rx40-devsim.exe" "$@" | tr -d '\r'; }
at() { echo $((cx + $1)) $((cy + $2)); }
click_at() { press $(at "$1" "$2"); }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }

cp -r "$dist" "$prog"
rm -f "$prog/setting/"*
# Hotkeys on, keypad 1 plays "ding" (4.jklamA) at its own 40 % and stops it when pressed again,
# keypad 2 mutes channel 1 or restores it, keypad 5 switches to mode 3, keypad 6 stops all
# sounds. The remote page on.
obs_port=$((20000 + RANDOM % 20000))
printf '[sset]\r\ntexiaofast=1\r\nremotePage=1\r\nobs=1\r\nobsPort=%d\r\nobsPassword="pass word"\r\n' "$obs_port" \
    >"$prog/setting/set.ini"
# OBS's scenes switch to the profiles saved below.
printf '<profiles><scene obs="Game" profile="Game"/><scene obs="Chat" profile="Chat"/></profiles>' \
    >"$prog/setting/profiles.xml"
printf '<?xml version="1.0" encoding="UTF - 8"?><hotkey><item file="4.jklamA"  key="6356992" />%s%s%s</hotkey>' \
    '<pad file="4.jklamA">volume=40</pad><mode file="4.jklamA">toggle</mode>' \
    '<action key="6422528">--mute 1 toggle</action><action key="6619136">--mode 3</action>' \
    '<action key="6684672">--stop-sounds</action><action key="6750208">--profile Game</action>' >"$prog/setting/hotkey.xml"

"$server_exe" "$certs/server.pem" "$certs/server.key" "$here/../data/online_list.xml" "$work/port" \
    >"$work/server.out" 2>&1 &
server=$!
wait_for '[ -s "$work/port" ]' || fail "the list server did not start"
mkdir -p "$work/obs"
obs_start "$work/obs" "$obs_port" "pass word" Game Chat || fail "OBS did not start"

# A Chinese (PRC) system, so no locale prompt; Wine takes the system locale from LC_ALL.
chinese="LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8"
export RX40_DEVSIM_MODEL=KQ3 RX40_DEVSIM_LOG=$(winpath "$work/calls.log") RX40_PLAYER_LOG=$(winpath "$work/player.log")
export RX40_LIST_HOSTS="127.0.0.1:$(cat "$work/port"),127.0.0.1:1" SSL_CERT_FILE=$(winpath "$certs/ca.pem")
(cd "$work" && exec env $chinese wine "$prog/rx40panel.exe") >"$work/panel.out" 2>&1 &
panel=$!
# A round trip through the running copy's message thread.
panel_settled() { (cd "$work" && timeout 30 env $chinese wine "$prog/rx40panel.exe" --status) >/dev/null 2>&1 || true; }
wait_s=30 wait_for '[ "$(events_seen 3)" -gt 0 ]' || fail "the panel never got the device's record"
wait_for 'visible Tavri' || fail "no window"
win=$(visible Tavri | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
cx=$((X + 1)) cy=$((Y + 34 + 1))
panel_settled
[ -n "${E2E_SHOTS:-}" ] && import -window root -crop "1010x636+$X+$Y" "$E2E_SHOTS/windows_connected.png"

# A mode click: exactly one record, with the new mode.
devsim log --clear >/dev/null
before=$(devsim record)
click_at $((186 + 3 + 270 + 131)) $((328 + 17 + 105 + 47)) # mode 4, "sing"
wait_for 'devsim log | grep -q "^SendUIPara "' || fail "the mode click sent nothing"
panel_settled
log=$(devsim log)
[ "$(echo "$log" | grep -c '^SendUIPara ')" = 1 ] || fail "expected one SendUIPara, got: $log"
sent=$(echo "$log" | sed -n 's/^SendUIPara //p')
[ "${sent:0:2}" = "04" ] && [ "${sent:2}" = "${before:2}" ] || fail "wrong record: $sent (was $before)"

# Keypad 1 with a Wine window focused: the hook plays the sound through libmp3.dll.
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
: >"$work/player.log"
xdotool key KP_1
wait_for 'grep -q "^Play" "$work/player.log"'
grep -q '^Load .*ding\.mp3' "$work/player.log" && grep -q '^Play' "$work/player.log" ||
    fail "keypad 1 did not play ding: $(cat "$work/player.log")"
tr -d '\r' <"$work/player.log" | grep -qx 'SetVolume -4596' || fail "ding not at its pad's 40 %: $(cat "$work/player.log")"
# Pressed again while it plays: stopped, not played again; a third press plays, keypad 6 stops.
xdotool key KP_1
wait_for '[ "$(tail -1 "$work/player.log" | tr -d "\r")" = Stop ]' || fail "a second keypad 1 did not stop ding: $(cat "$work/player.log")"
xdotool key KP_1
wait_for '[ "$(grep -c "^Play" "$work/player.log")" = 2 ]' || fail "a third keypad 1 did not play: $(cat "$work/player.log")"
xdotool key KP_6
wait_for '[ "$(tail -1 "$work/player.log" | tr -d "\r")" = Stop ]' || fail "keypad 6 did not stop the sound: $(cat "$work/player.log")"

# Keypad 2's action: channel 1 muted with one record, restored by a second press.
volume1() { devsim log | sed -n 's/^SendUIPara //p' | tail -1 | cut -c7-8; }
devsim log --clear >/dev/null
xdotool key KP_2
wait_for '[ "$(devsim log | grep -c "^SendUIPara ")" = 1 ]' || fail "keypad 2 sent no record: $(devsim log)"
[ "$(volume1)" = 00 ] || fail "keypad 2 did not mute channel 1: $(devsim log)"
xdotool key KP_2
wait_for '[ "$(devsim log | grep -c "^SendUIPara ")" = 2 ]' || fail "a second keypad 2 sent no record: $(devsim log)"
[ "$(volume1)" != 00 ] || fail "a second keypad 2 did not restore channel 1: $(devsim log)"
xdotool key KP_5
wait_for '[ "$(devsim log | grep -c "^SendUIPara ")" = 3 ]' || fail "keypad 5 sent no record: $(devsim log)"
[ "$(devsim log | sed -n 's/^SendUIPara //p' | tail -1 | cut -c1-2)" = 03 ] || fail "keypad 5 did not switch to mode 3: $(devsim log)"

# The remote page, served by the Windows build: its state, a command from it as one record, and
# the change on its stream; another site refused.
page=http://127.0.0.1:40440
wait_for 'curl -s -o /dev/null $page/api/state' || fail "the remote page is not served"
curl -s $page/api/state | jq -e '.connected == true and .mode == 3' >/dev/null || fail "the page's state: $(curl -s $page/api/state)"
curl -s -N --max-time 4 $page/events >"$work/events.out" &
events=$!
wait_for 'grep -q "^event: state" "$work/events.out"' || fail "the page's stream sent nothing"
devsim log --clear >/dev/null
curl -s -X POST --data '["--mute", "2", "toggle"]' $page/api/command | jq -e '.status == 0' >/dev/null || fail "the page's command failed"
wait_for '[ "$(devsim log | grep -c "^SendUIPara ")" = 1 ]' || fail "the page's mute sent no record: $(devsim log)"
wait_for 'grep -q "\"mute2\": true" "$work/events.out"' || fail "the mute did not reach the page's stream"
[ "$(curl -s -o /dev/null -w '%{http_code}' -X POST -H 'Origin: http://evil.example' --data '["--mute", "2", "toggle"]' $page/api/command)" = 403 ] ||
    fail "another site's request was not refused"
kill $events 2>/dev/null
[ "$(devsim log | grep -c "^SendUIPara ")" = 1 ] || fail "a refused request reached the device: $(devsim log)"
# Back as the steps below expect it: mode 4, channel 2 unmuted.
for command in '["--mute", "2", "toggle"]' '["--mode", "4"]'; do
    curl -s -X POST --data "$command" $page/api/command | jq -e '.status == 0' >/dev/null || fail "the page's $command failed"
done

# The library page downloads the online list; the file is the Linux build's, byte for byte.
list=$prog/setting/list_new.xml
click_at 95 481
panel_settled
click_at $((186 + 99 + 51)) $((328 + 76 + 15))
wait_for '[ -s "$list" ]' || fail "no list file after refresh: $(cat "$work/server.out")"
# Replaced whole: once there, it is the whole file.
cmp -s "$list" "$here/../data/online_list.list_new.xml" || fail "list_new.xml differs from the Linux build's"
panel_settled
[ -n "${E2E_SHOTS:-}" ] && import -window root -crop "1010x636+$X+$Y" "$E2E_SHOTS/windows_library.png"

# The recorder: Wine here has no audio device, so a take is refused with the message.
click_at 95 337
panel_settled
click_at $((186 + 80 + 41)) $((328 + 180 + 13))
wait_for 'shown_titled 提示 | grep -q .' || fail "no message when the take could not start"
tip=$(shown_titled 提示 | head -1)
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/windows_recorder_refused.png"
# Its OK button, centred at the bottom; without a window manager the first click may only
# activate the box.
eval "$(xdotool getwindowgeometry --shell "$tip" | sed 's/^/TIP_/')"
press_until_gone 提示 $((TIP_X + TIP_WIDTH / 2)) $((TIP_Y + TIP_HEIGHT - 22)) || fail "the message did not close"
[ -z "$(find "$prog/wav" -type f)" ] || fail "a refused take left files: $(find "$prog/wav" -type f)"

# The close button hides the window; a second start shows it again and ends.
click_at 985 -17
wait_for '[ -z "$(visible Tavri)" ]' || fail "the close button did not hide the window"
(cd "$work" && timeout 30 env $chinese wine "$prog/rx40panel.exe") >"$work/second.out" 2>&1
second=$?
[ $second = 0 ] || fail "the second start failed (status $second): $(cat "$work/second.out")"
wait_for '[ "$(visible Tavri | wc -l)" = 1 ]' || fail "the second start did not show the one window"
kill -0 $panel || fail "the first copy has gone"

# Starts with arguments: the running copy answers on standard output, with the exit statuses.
# RUN EXPECTED-STATUS ARGS...; the output in $out, the errors in $err.
run() {
    local want=$1
    shift
    (cd "$work" && timeout 30 env $chinese wine "$prog/rx40panel.exe" "$@") >"$work/out" 2>"$work/err"
    local status=$?
    out=$(tr -d '\r' <"$work/out") err=$(tr -d '\r' <"$work/err" | grep -v '^[0-9a-f]*:\(fixme\|err\):')
    [ $status = "$want" ] || fail "rx40panel.exe $* ended with $status, not $want: $out $err"
    [ "$want" = 0 ] || [ "$(echo "$err" | wc -l)" = 1 ] || fail "rx40panel.exe $* did not give one error line: $err"
}
last_record() { devsim log | sed -n 's/^SendUIPara //p' | tail -1; }
run 0 --status --json
echo "$out" | jq -e '.connected == true and .model == "KQ3" and .mode == 4 and .battery == null' >/dev/null ||
    fail "status: $out"
devsim log --clear >/dev/null
before=$(devsim record)
run 0 --set volume1=5
[ "$out" = "volume1=5" ] || fail "set answered: $out"
[ "$(devsim log | grep -c '^SendUIPara ')" = 1 ] || fail "set sent: $(devsim log)"
after=$(last_record)
[ "${after:6:2}" = 05 ] && [ "${after:0:6}${after:8}" = "${before:0:6}${before:8}" ] || fail "set: $before -> $after"
run 0 --mute 1 toggle
[ "$(last_record | cut -c7-8)" = 00 ] || fail "mute: $(last_record)"
run 0 --mute 1 toggle
[ "$(last_record | cut -c7-8)" = 05 ] || fail "the mute's release: $(last_record)"
run 0 --preset 2
expected=02320106001901001C270006021900001B270105011902001A2701017F33343233343233343233347FE968321B271C271A27010002191A27010002191A270100021900017F7F337F7F3334321B271C271A27010002191A27010002191A2701000219
got=$(devsim log | grep '^SendUIParaP12')
[ "${got^^}" = "SENDUIPARAP12SETTING $expected" ] || fail "preset 2: $got"
run 2 --bogus
run 2 --set volume1=9
run 2 --set linkState=0

# Profiles: two saved, then switched by keypad 7's action, the remote page and --profile, each
# one record with the profile's bytes; a start at login below still has them.
byte_hex() { last_record | cut -c$(($1 * 2 + 1))-$(($1 * 2 + 2)); }
run 0 --profile save Game # mode 4, volume1 5
run 0 --set mode=1 volume1=3
run 0 --mute 2 toggle
run 0 --profile save Chat
run 0 --profiles
[ "$out" = "$(printf 'Game\nChat')" ] || fail "profiles: $out"
switched() { # WHAT MODE VOLUME1 VOLUME2: one record more than before, holding these
    wait_for '[ "$(devsim log | grep -c "^SendUIPara ")" -gt "$records" ]' || fail "$1 sent nothing"
    panel_settled
    [ "$(devsim log | grep -c "^SendUIPara ")" = $((records + 1)) ] || fail "$1: not one record: $(devsim log)"
    [ "$(byte_hex 0)$(byte_hex 3)$(byte_hex 4)" = "$2$3$4" ] || fail "$1: $(last_record)"
    records=$((records + 1))
}
records=$(devsim log | grep -c "^SendUIPara ")
xdotool windowfocus "$(visible Tavri | head -1)" 2>/dev/null
xdotool key KP_7
switched "keypad 7" 04 05 06
curl -s -X POST --data '["--profile", "apply", "Chat"]' $page/api/command | jq -e '.status == 0' >/dev/null ||
    fail "the page's profile failed"
switched "the remote page" 01 03 00
run 0 --profile Game
switched "--profile Game" 04 05 06
# OBS: connected, and its program scene switches.
obs_state() { (cd "$work" && env $chinese wine "$prog/rx40panel.exe" --status --json 2>/dev/null) | tr -d '\r' | jq -r .obs; }
wait_s=30 wait_for '[ "$(obs_state)" = connected ]' || fail "not connected to OBS: $(obs_state)"
obs_ctl SetCurrentProgramScene '{"sceneName": "Chat"}' >/dev/null || fail "OBS did not switch"
switched "OBS scene Chat" 01 03 00
obs_ctl SetCurrentProgramScene '{"sceneName": "Game"}' >/dev/null || fail "OBS did not switch"
switched "OBS scene Game" 04 05 06
obs_stop
# A caller that connects and never writes: the next one is answered at once.
wine "$silent_caller" >"$work/silent.out" 2>&1 &
silent=$!
wait_s=30 wait_for 'grep -q connected "$work/silent.out"'
grep -q connected "$work/silent.out" || fail "the silent caller did not connect: $(cat "$work/silent.out")"
run 0 --status
[[ "$out" == "KQ3 connected, mode 4 sing, volume1 5, "* ]] || fail "status: $out"
grep -q dropped "$work/silent.out" && fail "the answer waited for the silent caller to be dropped"
wait_for 'grep -q dropped "$work/silent.out"'
grep -q dropped "$work/silent.out" || fail "the silent caller was never dropped: $(cat "$work/silent.out")"
wait $silent

# A wireless unit: the battery in the tray's tooltip, and the low battery balloon once.
device_event 1 devsim disconnect
run 4 --mode 1
devsim connect LN7
wait_for '[ "$(tray_tooltip)" = "Tavri控制面板 - 电量 5/6" ]' || fail "no battery tooltip: $(tray_tooltip)"
[ -z "$(tray_balloons)" ] || fail "a balloon before the battery ran low"
device_event 4 devsim battery 150
[ "$(tray_tooltip)" = "Tavri控制面板 - 电量 1/6" ] || fail "no tooltip at level 1: $(tray_tooltip)"
wait_for '[ -n "$(tray_balloons)" ]' || fail "no low battery balloon"
[ "$(tray_balloons | wc -l)" = 1 ] || fail "more than one balloon"
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/windows_low_battery.png"
# A click closes it (else it stays some seconds); another report at level 1 shows none again.
eval "$(xdotool getwindowgeometry --shell "$(tray_balloons)" | sed 's/^/B_/')"
press $((B_X + B_WIDTH / 2)) $((B_Y + B_HEIGHT / 2))
wait_s=15 wait_for '[ -z "$(tray_balloons)" ]' || fail "the balloon stayed"
device_event 4 devsim battery 152
wait_s=2 wait_for '[ -n "$(tray_balloons)" ]' && fail "the low battery balloon came again"

# The tray menu. Its items, from the top: profiles, report, about, start with the system, sound on
# mute, remote page, exit (the menu has no keyboard focus without a window manager, so they are
# clicked).
choose_from_tray_menu() {
    local icon tx ty th
    icon=$(xwininfo -root -tree | grep '"Wine System Tray"' | grep -oE '[0-9]+x[0-9]+\+[0-9]+\+[0-9]+' | head -1)
    [ -n "$icon" ] || fail "no tray"
    tx=$(echo "$icon" | cut -d+ -f2) ty=$(echo "$icon" | cut -d+ -f3) th=$(echo "$icon" | cut -dx -f2 | cut -d+ -f1)
    press $((tx + 12)) $((ty + th - 11)) 3 # the icon: the first, on the tray's bottom row
    wait_for wine_menu || fail "the tray menu did not open"
    [ -n "${E2E_SHOTS:-}" ] && import -window root -crop "$((M_WIDTH + 40))x$((M_HEIGHT + 40))+$((M_X > 20 ? M_X - 20 : 0))+$((M_Y > 20 ? M_Y - 20 : 0))" "$E2E_SHOTS/windows_tray_menu$1.png"
    press $((M_X + M_WIDTH / 2)) $((M_Y + M_HEIGHT * (2 * $1 - 1) / 14)) # item N of seven
    wait_for '! wine_menu' || fail "the tray menu stayed open"
}
# The exit item: the two shutdown records, and the process ends with status 0.
quit_from_tray() {
    : >"$work/calls.log"
    choose_from_tray_menu 7
    wait_s=15 wait_for '! kill -0 $panel' || fail "the panel did not quit from the tray menu"
    wait $panel
    status=$?
    [ $status = 0 ] || fail "exit status $status"
}
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
login_entry() { wine reg query "$run_key" /v rx40panel 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'; }

# Start with the system: the user's Run entry starts this program hidden.
choose_from_tray_menu 4
wait_for '[ -n "$(login_entry)" ]' || fail "no Run entry"
entry=$(login_entry)
[ "$entry" = "\"$(winpath "$prog/rx40panel.exe")\" --hidden" ] || fail "the Run entry is: $entry"
quit_from_tray
run 3 --status
records=$(sed -n 's/^SendUIPara //p' "$work/calls.log" | tr -d '\r')
[ "$(echo "$records" | wc -l)" = 2 ] || fail "expected two shutdown records: $records"
[ "$(echo "$records" | head -1 | cut -c23-24)" = "00" ] && [ "$(echo "$records" | tail -1 | cut -c23-24)" = "01" ] ||
    fail "wrong shutdown records: $records"

# A login: the entry's command starts the panel hidden, with its icon in the tray and the device
# connected; choosing the item again removes the entry.
program=$(echo "$entry" | cut -d'"' -f2)
(cd "$work" && exec env $chinese wine "$program" ${entry##*\" }) >"$work/panel.out" 2>&1 &
panel=$!
wait_s=30 wait_for '[ "$(events_seen 3)" -gt 0 ]' || fail "the panel started at login never got the device's record"
panel_settled
[ -z "$(visible Tavri)" ] || fail "the window shows after a login"
run 0 --profiles
[ "$out" = "$(printf 'Game\nChat')" ] || fail "profiles after a new start: $out"
choose_from_tray_menu 4
wait_for '[ -z "$(login_entry)" ]' || fail "switching it off left the Run entry"
quit_from_tray

# A device library of the other width: the panel starts, says which panel to install, and shows
# no device. The fixture is our library with its PE machine field made i386's.
pe=$(od -An -tu4 -j60 -N4 "$prog/devbridge.dll" | tr -d ' ')
printf '\x4c\x01' | dd of="$prog/devbridge.dll" bs=1 seek=$((pe + 4)) conv=notrunc 2>/dev/null
(cd "$work" && exec env $chinese wine "$prog/rx40panel.exe") >"$work/panel.out" 2>&1 &
panel=$!
wait_s=30 wait_for 'shown_titled 提示 | grep -q .' || fail "no message for a 32-bit device library"
run 0 --status --json
echo "$out" | jq -r .problem | grep -q "32" || fail "the status does not tell why: $out"
[ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/windows_wrong_width.png"
kill $panel 2>/dev/null
wait $panel 2>/dev/null
echo "PASS"
